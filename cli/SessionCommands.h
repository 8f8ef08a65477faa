#pragma once

#include <string>

#include "cli/CommandLine.h"

namespace telvix::cli {

// telvix-cli decode of a session file: every event as JSON Lines with its "time" first.
int RunSessionDecode(const std::string& path);
// telvix-cli export: the events of a session's time range as CSV or JSON Lines.
int RunExport(const ExportSettings& settings);
// telvix-cli info: a session's metadata, duration and counts of events.
int RunInfo(const InfoSettings& settings);

}  // namespace telvix::cli
