#pragma once

#include "cli/CommandLine.h"

namespace telvix::cli {

// telvix-cli send: learns the module's sleep state from a telemetry frame, sends one command
// the way the window's buttons do (wake-up byte first while it sleeps) and prints the reply.
// Returns the exit status: 1 when the port fails or no reply comes within a second.
int RunSend(const SendSettings& settings);

}  // namespace telvix::cli
