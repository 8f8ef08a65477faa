#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace telvix {

// A time since the Unix epoch as ISO 8601 in UTC with milliseconds: "2026-12-15T13:40:05.123Z".
// Sub-millisecond parts are cut, not rounded, so an event never appears later than it was.
std::string FormatUtcMillis(std::chrono::nanoseconds sinceEpoch);

// The wall clock's time now, since the Unix epoch.
inline std::chrono::nanoseconds WallClockNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch());
}

// Reads "YYYY-MM-DDTHH:MM:SS[.fff][Z]" (a blank may stand for the T) as UTC; nothing when the
// text is not such a time.
std::optional<std::chrono::nanoseconds> ParseUtcTime(std::string_view text);

}  // namespace telvix
