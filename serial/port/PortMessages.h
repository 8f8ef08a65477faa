#pragma once

#include <string>

namespace telvix::serial {

// The serial link's fixed failure texts, shown to the operator word for word.
inline constexpr const char* kGetConfigurationProblem = "Get configuration port has problem.";
inline constexpr const char* kSetConfigurationProblem = "Set configuration port has problem.";
inline constexpr const char* kPortCloseProblem = "Port Closeing isn't successed.";
// A failed write shows the same words as a failed read.
inline constexpr const char* kReadProblem = "Reading of serial communication has problem.";

// A message about the port (one of the texts above, with the system's reason on its second
// line, if any) naming the port on its second line: "/dev/ttyUSB0: Permission denied". Any
// other message (port discovery's) is returned as it is.
std::string WithPortNamed(const std::string& message, const std::string& portPath);

}  // namespace telvix::serial
