// The one way every command reads a time (--from, --to) and judges a range on a recording.
#include "cli/TimeArgument.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <variant>

#include "encode/UtcTime.h"

namespace telvix::cli {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

// A row has three outcomes: with utc set the text must read as a time of day, with only sinceStart
// set as an offset, and with neither it must be refused.
struct TimeCase {
    const char* text;
    std::optional<nanoseconds> sinceStart;  // set: read as a time since the start
    const char* utc = nullptr;              // set: read as this time of day
};

TEST(TimeArgument, ReadsEveryFormOfATimeAndNothingElse) {
    const TimeCase cases[] = {
        {"90", 90s},
        {"90s", 90s},
        {"1.5s", 1500ms},
        {"0", 0s},
        {"1:30", 90s},
        {"1:00", 60s},
        {"90:00", 90min},
        {"1:02:03.5", 1h + 2min + 3500ms},
        {"0:00:30", 30s},
        {"2026-12-15T13:40:05.123Z", std::nullopt, "2026-12-15T13:40:05.123Z"},
        {"2026-12-15 13:40:05", std::nullopt, "2026-12-15T13:40:05.000Z"},
        {"", std::nullopt},
        {"s", std::nullopt},
        {"-5", std::nullopt},
        {"-5s", std::nullopt},
        {"1:75", std::nullopt},
        {"1:30s", std::nullopt},
        {"1.5:30", std::nullopt},
        {"1:2:3:4", std::nullopt},
        {"1:", std::nullopt},
        {":30", std::nullopt},
        {"90m", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e400", std::nullopt},
        {"yesterday", std::nullopt},
        {"2026-13-15T13:40:05Z", std::nullopt},
    };
    // The utc branch comes first because those rows leave sinceStart empty too, and would
    // otherwise be tested as refusals.
    for (const TimeCase& c : cases) {
        const std::optional<TimeArgument> time = ParseTimeArgument(c.text);
        if (c.utc != nullptr) {
            // Comparing the formatted time shows that different spellings meet: "2026-12-15
            // 13:40:05", with a space and no zone, comes back as 2026-12-15T13:40:05.000Z.
            ASSERT_TRUE(time && time->utc) << c.text;
            EXPECT_EQ(encode::FormatUtcMillis(*time->utc), c.utc) << c.text;
        } else if (c.sinceStart) {
            ASSERT_TRUE(time) << c.text;
            EXPECT_FALSE(time->utc) << c.text;
            EXPECT_EQ(time->sinceStart, *c.sinceStart) << c.text;
            // The text must survive as typed, because range refusals quote it: "1:00" is reported
            // as --from 1:00, not as 60 s.
            EXPECT_EQ(time->text, c.text);
        } else {
            EXPECT_FALSE(time) << c.text;
        }
    }
}

// A capture of 24 s (times from zero) and a session of the same length at a time of day.
const nanoseconds kSessionStart = *encode::ParseUtcTime("2026-12-15T13:40:05.1234Z");
const RecordingSpan kCapture{0s, 24s, false, "capture"};
// The start lies 0.4 ms past the millisecond on purpose. It prints as 13:40:05.123Z, slightly
// before the real start, yet that printed time must be accepted as a bound, while 05.122Z is
// refused.
const RecordingSpan kSession{kSessionStart, kSessionStart + 24s, true, "session"};

// The instant field tells whether from and to may be equal: the export row allows it and gets a
// range of one moment, the drawing row gets a refusal.
struct RangeCase {
    const char* what;
    const char* from;  // nullptr: not given
    const char* to;
    const RecordingSpan* span;
    Instant instant;
    std::variant<ResolvedRange, const char*> expected;  // the range, or a part of the refusal
};

// Row texts must be readable times, since an unreadable one also gives nullopt and would pass for
// a bound that was not given.
std::optional<TimeArgument> Time(const char* text) {
    return text != nullptr ? ParseTimeArgument(text) : std::nullopt;
}

// An empty argument leaves that side open, and the resolved range keeps it empty instead of
// filling in the recording's start or end.
ResolvedRange Range(std::optional<nanoseconds> from, std::optional<nanoseconds> to) {
    return {from, to};
}

TEST(TimeArgument, ResolvesARangeOnTheRecordingOrSaysWhyThereIsNone) {
    // Resolved bounds are on the recording's own scale. On the session, "10" becomes its start
    // plus 10 s, about 13:40:15.123, while a time of day such as 13:40:10Z is taken unchanged.
    const nanoseconds tenPast = *encode::ParseUtcTime("2026-12-15T13:40:10Z");
    const nanoseconds twentyPast = *encode::ParseUtcTime("2026-12-15T13:40:20Z");
    // Some rows also fix the order of the checks. "1:00" to "20" is both reversed and past the 24
    // s end, and must be reported as reversed. "24" is exactly the end, so it is an empty range,
    // not one after the end.
    const RangeCase cases[] = {
        {"open", nullptr, nullptr, &kCapture, Instant::Refused, Range({}, {})},
        {"offsets", "0:10", "20s", &kCapture, Instant::Refused, Range(10s, 20s)},
        {"on a session's start", "10", nullptr, &kSession, Instant::Allowed,
         Range(kSessionStart + 10s, {})},
        {"times of day", "2026-12-15T13:40:10Z", "2026-12-15T13:40:20Z", &kSession,
         Instant::Allowed, Range(tenPast, twentyPast)},
        {"the first event's time as printed", nullptr, "2026-12-15T13:40:05.123Z", &kSession,
         Instant::Allowed, Range({}, *encode::ParseUtcTime("2026-12-15T13:40:05.123Z"))},
        {"an instant to export", "10s", "10s", &kSession, Instant::Allowed,
         Range(kSessionStart + 10s, kSessionStart + 10s)},
        {"reversed", "20s", "10s", &kSession, Instant::Allowed,
         "the range ends before it starts (--from 20s, --to 10s)"},
        {"reversed in two forms", "1:00", "20", &kCapture, Instant::Refused,
         "the range ends before it starts (--from 1:00, --to 20)"},
        {"after the end", "1000", nullptr, &kCapture, Instant::Refused,
         "--from 1000 is after the end of the capture, which lasts 24.000 s"},
        {"after a session's end", "25s", nullptr, &kSession, Instant::Allowed,
         "--from 25s is after the end of the session, which lasts 24.000 s "
         "(2026-12-15T13:40:05.123Z to 2026-12-15T13:40:29.123Z)"},
        {"before the start", nullptr, "2026-12-15T13:40:05.122Z", &kSession, Instant::Allowed,
         "--to 2026-12-15T13:40:05.122Z is before the start of the session"},
        {"an instant to draw", "10s", "10s", &kCapture, Instant::Refused, "the range is empty"},
        {"from the very end", "24", nullptr, &kCapture, Instant::Refused, "the range is empty"},
        {"a time of day on a capture", "2026-12-15T13:40:10Z", nullptr, &kCapture, Instant::Refused,
         "is a time of day, which a raw capture does not carry"},
    };
    for (const RangeCase& c : cases) {
        const std::variant<ResolvedRange, std::string> range =
            ResolveTimeRange(Time(c.from), Time(c.to), *c.span, c.instant);
        if (const auto* refusal = std::get_if<const char*>(&c.expected)) {
            // The assertion has to stop the test here, because std::get on the wrong alternative
            // throws.
            ASSERT_TRUE(std::holds_alternative<std::string>(range)) << c.what;
            EXPECT_NE(std::get<std::string>(range).find(*refusal), std::string::npos)
                << c.what << ": " << std::get<std::string>(range);
            continue;
        }
        // The streamed std::get is evaluated only when the assertion fails, which is when the
        // variant holds the refusal text.
        ASSERT_TRUE(std::holds_alternative<ResolvedRange>(range))
            << c.what << ": " << std::get<std::string>(range);
        EXPECT_EQ(std::get<ResolvedRange>(range).from, std::get<ResolvedRange>(c.expected).from)
            << c.what;
        EXPECT_EQ(std::get<ResolvedRange>(range).to, std::get<ResolvedRange>(c.expected).to)
            << c.what;
    }
}

}  // namespace
}  // namespace telvix::cli
