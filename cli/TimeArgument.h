#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace telvix::cli {

// A time as every command that takes a range (--from, --to) reads it: a UTC time of day, or a
// time since the recording's start.
struct TimeArgument {
    std::string text;                             // as given, for messages
    std::optional<std::chrono::nanoseconds> utc;  // a time of day, since the Unix epoch
    std::chrono::nanoseconds sinceStart{};        // otherwise
};

// Reads a UTC time as events carry it ("2026-12-15T13:40:05.123Z"; the Z, the milliseconds
// and the T may be left out), seconds with or without an "s" ("90", "90s", "1.5s"), "M:SS" or
// "H:MM:SS" (decimals on the seconds only). Nothing for anything else.
std::optional<TimeArgument> ParseTimeArgument(std::string_view text);

// What a usage error says a time must be.
inline constexpr const char* kTimeNeeded =
    "a UTC time (2026-12-15T13:40:05Z), seconds from the start (90 or 90s), M:SS or H:MM:SS";

// What a range is taken against: the first and last times of a recording.
struct RecordingSpan {
    std::chrono::nanoseconds start{};
    std::chrono::nanoseconds end{};
    bool timesOfDay = false;  // the times are UTC (a session's), not counted from zero
    std::string noun;         // "session" or "capture", for messages
};

// A range on the recording's time line; an end that was not given stays open.
struct ResolvedRange {
    std::optional<std::chrono::nanoseconds> from;
    std::optional<std::chrono::nanoseconds> to;
};

// Whether a range of a single instant is of any use (an export of that millisecond's events)
// or not (a chart, which needs a width).
enum class Instant { Allowed, Refused };

// The range that --from and --to give on the recording; otherwise a sentence that says why
// there is none: a time of day for a capture, which has none; a range that ends before it
// starts or is empty; a range outside the recording (saying how long that lasts).
std::variant<ResolvedRange, std::string> ResolveTimeRange(const std::optional<TimeArgument>& from,
                                                          const std::optional<TimeArgument>& to,
                                                          const RecordingSpan& span,
                                                          Instant instant);

}  // namespace telvix::cli
