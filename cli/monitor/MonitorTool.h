#pragma once

namespace telvix::cli {

// How the monitor names itself in its messages on standard error.
inline constexpr const char* kMonitorTool = "telvix-cli monitor";

}  // namespace telvix::cli
