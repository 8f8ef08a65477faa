#pragma once

#include <optional>

#include "args/Command.h"
#include "cli/TimeArgument.h"

namespace telvix::cli {

// The times of a range, --from TIME and --to TIME, as every command that takes one reads them.
void AddTimeRangeOptions(args::Command& command, std::optional<TimeArgument>& from,
                         std::optional<TimeArgument>& to);

// The help's note on TIME, for a command's footer.
inline constexpr const char* kTimeRangeFooter =
    R"(TIME is a UTC time as events carry it (2026-12-15T13:40:05.123Z; the Z, the
milliseconds and the T may be left out; of a session only), or a time since the
recording's start: seconds (90, 90s, 1.5s), M:SS (1:30) or H:MM:SS (1:02:03.5).
A range that ends before it starts, is empty or lies outside the recording is
refused with status 2.)";

}  // namespace telvix::cli
