#pragma once

#include "cli/CommandLine.h"

namespace telvix::cli {

// telvix-cli monitor: decodes the module's output live from a port, with the pulse timers
// running, prints one event per line (JSON Lines or CSV) and can record the raw bytes. Runs
// until Ctrl+C or SIGTERM (status 0) or until the port fails (status 1). Returns the status.
int RunMonitor(const MonitorSettings& settings);

}  // namespace telvix::cli
