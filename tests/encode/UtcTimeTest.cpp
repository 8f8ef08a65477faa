/*
 * Checks the conversion between nanoseconds since the epoch and UTC text in both directions, and
 * that the text kept by UtcMillisText agrees with formatting each time afresh.
 */
#include <gtest/gtest.h>

#include "encode/UtcTime.h"

namespace telvix::encode {
namespace {

using std::chrono::nanoseconds;

// The second case would become .124 if it were rounded; it is cut to .123. The third is the leap
// day of a century year, and the last lies one millisecond before the epoch.
TEST(UtcTime, FormatsMillisecondsInUtcCuttingTheRest) {
    const struct {
        long long sinceEpochNs;
        const char* text;
    } cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {1'797'342'005'123'999'999LL, "2026-12-15T13:40:05.123Z"},
        {951'782'400'000'000'000LL, "2000-02-29T00:00:00.000Z"},
        {-1'000'000LL, "1969-12-31T23:59:59.999Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatUtcMillis(nanoseconds(c.sinceEpochNs)), c.text);
    }
}

// The text kept for a millisecond serves only times within it: a run of times going forwards,
// within one millisecond, back, and across the epoch.
TEST(UtcTime, TheTextKeptForAMillisecondIsTheFormattedTimeOfEachInARun) {
    // Below zero, rounding down and rounding towards zero differ: -1 falls in millisecond -1 or in
    // 0. The run steps across that edge both ways.
    const long long run[] = {0,
                             999'999,
                             1'000'000,
                             1'797'342'005'123'000'000LL,
                             1'797'342'005'123'999'999LL,
                             1'797'342'005'124'000'000LL,
                             1'797'342'005'123'500'000LL,
                             -1,
                             -1'000'000,
                             -1'000'001,
                             0,
                             -1};
    // One object serves the whole run, so each call meets the text kept from the time before.
    UtcMillisText text;
    for (const long long sinceEpochNs : run) {
        EXPECT_EQ(text.Of(nanoseconds(sinceEpochNs)), FormatUtcMillis(nanoseconds(sinceEpochNs)))
            << sinceEpochNs;
    }
}

// The fraction, the Z and the T may be left out or replaced by a space for the T, and ".5" means
// 500 milliseconds. A date alone, impossible dates, hour 24, a point without digits and an offset
// are refused.
TEST(UtcTime, ParsesWhatItFormatsAndItsShortForms) {
    const struct {
        const char* text;
        long long sinceEpochNs;
    } good[] = {
        {"2026-12-15T13:40:05.123Z", 1'797'342'005'123'000'000LL},
        {"2026-12-15T13:40:05Z", 1'797'342'005'000'000'000LL},
        {"2026-12-15 13:40:05.5", 1'797'342'005'500'000'000LL},
        {"2000-02-29T00:00:00", 951'782'400'000'000'000LL},
    };
    for (const auto& c : good) {
        const std::optional<nanoseconds> parsed = ParseUtcTime(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(parsed->count(), c.sinceEpochNs) << c.text;
    }
    for (const char* bad :
         {"", "2026-12-15", "2026-13-01T00:00:00", "2026-02-30T00:00:00", "2026-12-15T24:00:00",
          "2026-12-15T13:40:05.Z", "2026-12-15T13:40:05+01:00", "90s"}) {
        EXPECT_FALSE(ParseUtcTime(bad)) << bad;
    }
}

}  // namespace
}  // namespace telvix::encode
