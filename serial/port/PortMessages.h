#pragma once

namespace telvix::serial {

// The serial link's fixed failure texts, shown to the operator word for word.
inline constexpr const char* kGetConfigurationProblem = "Get configuration port has problem.";
inline constexpr const char* kSetConfigurationProblem = "Set configuration port has problem.";
inline constexpr const char* kPortCloseProblem = "Port Closeing isn't successed.";
// A failed write shows the same words as a failed read.
inline constexpr const char* kReadProblem = "Reading of serial communication has problem.";

}  // namespace telvix::serial
