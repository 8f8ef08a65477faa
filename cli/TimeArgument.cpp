/*
 * Reads the text of a time option into a TimeArgument, and later turns a pair of them into a range
 * on a recording's time line. Parsing needs no recording: it keeps either a UTC time or an offset,
 * and ResolveTimeRange adds the offset to the span's start once that is known. Both tell a failure
 * through what they return, an empty optional or a sentence for the user, and no state is kept
 * between calls.
 */
#include "cli/TimeArgument.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "encode/UtcTime.h"

namespace telvix::cli {

namespace {

using std::chrono::nanoseconds;

constexpr double kLongestSeconds = 1e9;  // some 31 years: any recording fits

// "90", "1.5": a plain number of seconds, not negative; nothing for anything else.
std::optional<double> ReadSeconds(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars by itself would also take "-5", "inf" and "nan", so the first character has to be
    // a digit, which turns away ".5" too. The emptiness test comes first because front() needs a
    // character. Text left over, as in "90x", leaves stop short of end.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front())) ||
        error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

// "90", "90s", "1:30", "1:02:03.5": the parts after the first are below 60, and only the last
// may have decimals.
std::optional<double> ReadElapsed(std::string_view text) {
    // The suffix goes with plain seconds only, so "1:30s" is refused. A lone "s" skips this branch
    // and fails in ReadSeconds below.
    if (text.size() > 1 && text.back() == 's') {
        return text.find(':') == std::string_view::npos
                   ? ReadSeconds(text.substr(0, text.size() - 1))
                   : std::nullopt;
    }
    double total = 0;
    for (int part = 1; part <= 3; ++part) {
        const std::size_t colon = text.find(':');
        const std::optional<double> value = ReadSeconds(text.substr(0, colon));
        // The first part has no upper limit: "90:00" is 5400 seconds.
        if (!value || (part > 1 && *value >= 60)) {
            return std::nullopt;
        }
        if (colon == std::string_view::npos) {
            return total * 60 + *value;
        }
        // Reached only when another part follows, so "1.5:30" is refused while "1:30.5" is not.
        if (*value != std::floor(*value)) {
            return std::nullopt;
        }
        // Each further part moves the total up by a factor of 60: "1:02:03.5" gives 1, then 62,
        // then 62 * 60 + 3.5 = 3723.5 seconds.
        total = total * 60 + *value;
        text.remove_prefix(colon + 1);
    }
    return std::nullopt;  // a fourth part
}

std::string Seconds(nanoseconds span) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", std::chrono::duration<double>(span).count());
    return text;
}

std::string Named(const char* option, const TimeArgument& time) {
    return std::string(option) + " " + time.text;
}

// "the capture, which lasts 24.000 s", with the times of day of a session.
std::string Recording(const RecordingSpan& span) {
    std::string text = "the " + span.noun + ", which lasts " + Seconds(span.end - span.start);
    if (span.timesOfDay) {
        text += " (" + encode::FormatUtcMillis(span.start) + " to " +
                encode::FormatUtcMillis(span.end) + ")";
    }
    return text;
}

}  // namespace

std::optional<TimeArgument> ParseTimeArgument(std::string_view text) {
    if (const std::optional<nanoseconds> utc = encode::ParseUtcTime(text)) {
        return TimeArgument{std::string(text), utc, {}};
    }
    const std::optional<double> seconds = ReadElapsed(text);
    // The limit keeps the conversion below in range: 1e9 seconds are 1e18 nanoseconds, and a
    // signed 64-bit count ends near 9.2e18.
    if (!seconds || *seconds >= kLongestSeconds) {
        return std::nullopt;
    }
    return TimeArgument{
        std::string(text), std::nullopt,
        std::chrono::duration_cast<nanoseconds>(std::chrono::duration<double>(*seconds))};
}

std::variant<ResolvedRange, std::string> ResolveTimeRange(const std::optional<TimeArgument>& from,
                                                          const std::optional<TimeArgument>& to,
                                                          const RecordingSpan& span,
                                                          Instant instant) {
    ResolvedRange range;
    for (auto [time, bound] : {std::pair{&from, &range.from}, std::pair{&to, &range.to}}) {
        if (!*time) {
            continue;
        }
        if ((*time)->utc && !span.timesOfDay) {
            return "'" + (*time)->text + "' is a time of day, which a raw capture does not " +
                   "carry: give the time since its start (90s, 1:30)";
        }
        *bound = (*time)->utc ? *(*time)->utc : span.start + (*time)->sinceStart;
    }
    // Equal ends pass here; whether a single instant will do is decided by the last check.
    if (range.from && range.to && *range.to < *range.from) {
        return "the range ends before it starts (" + Named("--from", *from) + ", " +
               Named("--to", *to) + ")";
    }
    if (range.from && *range.from > span.end) {
        return Named("--from", *from) + " is after the end of " + Recording(span);
    }
    // A time copied from the first event's line, which shows it to the millisecond, is not
    // before the start.
    if (range.to && *range.to < std::chrono::floor<std::chrono::milliseconds>(span.start)) {
        return Named("--to", *to) + " is before the start of " + Recording(span);
    }
    // An open end counts as the recording's own. With a 24 s capture, "--from 24" alone passes the
    // checks above, but leaves 24 to 24 and is refused here when a width is needed.
    if (instant == Instant::Refused &&
        range.to.value_or(span.end) <= range.from.value_or(span.start)) {
        return "the range is empty: it has no length within " + Recording(span);
    }
    return range;
}

}  // namespace telvix::cli
