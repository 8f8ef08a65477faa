// The cursor's read-out: the sample nearest the cursor's time, a gap read as a gap.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "trend/SampleLookup.h"

namespace telvix::trend {
namespace {

using std::chrono::seconds;

// The gap at 20 s counts as a sample: a cursor at 16 or 24 gets that time with NaN and not the
// nearest number. A cursor outside the samples, such as 0 or 99, gets the first or last one.
TEST(SampleLookupTest, ReadsTheNearestSampleGapsIncluded) {
    SampleTable table(1, 10);
    const std::vector<std::pair<int, double>> samples{{10, 1}, {20, SampleTable::kGap}, {30, 3}};
    for (const auto& [time, value] : samples) {
        table.Append(seconds(time), std::span<const double>(&value, 1));
    }
    const SeriesView series{&table, 0};
    struct Case {
        int cursor;
        int time;
        double value;  // NaN: a gap
    };
    const std::vector<Case> cases{{0, 10, 1},    {14, 10, 1},   {15, 10, 1},  // a tie: the earlier
                                  {16, 20, NAN}, {24, 20, NAN}, {26, 30, 3}, {99, 30, 3}};
    for (const Case& c : cases) {
        const std::optional<TrendSample> sample = NearestSample(series, seconds(c.cursor));
        ASSERT_TRUE(sample.has_value()) << c.cursor;
        EXPECT_EQ(sample->time, core::EventTime(seconds(c.time))) << c.cursor;
        // NaN is unequal even to itself, so EXPECT_EQ could not confirm a gap.
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(sample->value)) << c.cursor;
        } else {
            EXPECT_EQ(sample->value, c.value) << c.cursor;
        }
    }
    // With no rows there is no nearest sample, and the result must be nullopt rather than a gap at
    // some time.
    SampleTable empty(1, 10);
    EXPECT_FALSE(NearestSample(SeriesView{&empty, 0}, seconds(5)).has_value());
}

}  // namespace
}  // namespace telvix::trend
