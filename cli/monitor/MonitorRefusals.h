#pragma once

#include "cli/CommandLine.h"

namespace telvix::cli {

// Settings the monitor cannot start with, refused before the port is opened: publishing
// options without a broker, remote commands it may not take, a record or session file that is
// there (unless overwritten) or cannot be made. kExitOk, or kExitInputError after telling why.
int RefuseUnusableSettings(const MonitorSettings& settings);

}  // namespace telvix::cli
