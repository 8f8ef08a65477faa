// Min/max decimation: what each pixel column shows must be what the samples in it are, and a
// gap must never be bridged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "trend/Decimation.h"

namespace telvix::trend {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// PlotColumn and outside the unnamed one below. Without it a failed comparison would print raw
// bytes.
void PrintTo(const PlotColumn& c, std::ostream* os) {
    *os << "{col " << c.column << " min " << c.min << " max " << c.max << " first " << c.first
        << " last " << c.last << (c.joinsPrevious ? " joined}" : " apart}");
}

namespace {

using std::chrono::seconds;

constexpr double kGap = SampleTable::kGap;

// One series, sample i at i seconds.
SampleTable Series(const std::vector<double>& values, std::size_t capacity = 1000) {
    // The table has a single column, so each row is a span of one element pointing straight at
    // values[i].
    SampleTable table(1, capacity);
    for (std::size_t i = 0; i < values.size(); ++i) {
        table.Append(seconds(i), std::span<const double>(&values[i], 1));
    }
    return table;
}

// The range runs from t0 to t1 in seconds, both ends included. The expected columns list the
// column number, min, max, first, last and whether the line joins the column before.
struct DecimationCase {
    const char* what;
    std::vector<double> values;
    int t0;
    int t1;
    int columns;
    std::vector<PlotColumn> expected;
};

class DecimationCases : public testing::TestWithParam<DecimationCase> {};

TEST_P(DecimationCases, ShowTheSamplesOfEachColumn) {
    const DecimationCase& c = GetParam();
    const SampleTable table = Series(c.values);
    EXPECT_EQ(Decimate(SeriesView{&table, 0}, seconds(c.t0), seconds(c.t1), c.columns), c.expected)
        << c.what;
}

// A sample at t belongs to column (t - t0) * columns / (t1 - t0), at most the last one. In the
// first case t = 0 and 1 give 0, and t = 2 and 3 give 4 / 4 and 6 / 4, both 1. Column 1 thus holds
// 3 then 2: min 2, max 3, first 3, last 2. Only a gap between the last sample of one column and
// the first of the next breaks the line.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecimationCases,
    testing::Values(
        DecimationCase{"two samples a column",
                       {1, 5, 3, 2},
                       0,
                       4,
                       2,
                       {{0, 1, 5, 1, 5, false}, {1, 2, 3, 3, 2, true}}},
        DecimationCase{"a gap splits the line",
                       {1, 2, kGap, 4},
                       0,
                       3,
                       4,
                       {{0, 1, 1, 1, 1, false}, {1, 2, 2, 2, 2, true}, {3, 4, 4, 4, 4, false}}},
        DecimationCase{"a gap inside a column lies within its bar",
                       {1, kGap, 3, 4, 5, 6},
                       0,
                       5,
                       2,
                       {{0, 1, 3, 1, 3, false}, {1, 4, 6, 4, 6, true}}},
        DecimationCase{"a gap at a column's end splits it from the next",
                       {1, kGap, 3, 4},
                       0,
                       3,
                       2,
                       {{0, 1, 1, 1, 1, false}, {1, 3, 4, 3, 4, false}}},
        DecimationCase{"empty columns between samples are joined over",
                       {7, 8},
                       0,
                       1,
                       10,
                       {{0, 7, 7, 7, 7, false}, {9, 8, 8, 8, 8, true}}},
        DecimationCase{"only the range counts, both ends included",
                       {100, 1, 2, 3, -100},
                       1,
                       3,
                       3,
                       {{0, 1, 1, 1, 1, false}, {1, 2, 2, 2, 2, true}, {2, 3, 3, 3, 3, true}}},
        DecimationCase{"all gaps show nothing", {kGap, kGap}, 0, 1, 5, {}},
        DecimationCase{"a range of one instant", {4, 5, 6}, 1, 1, 3, {{0, 5, 5, 5, 5, false}}},
        DecimationCase{"a reversed range shows nothing", {4, 5, 6}, 2, 1, 3, {}}));

// Against a plain reading of the definition, over a ring that has wrapped, with random gaps and
// ranges.
TEST(DecimationTest, AgreesWithTheSamplesInEveryColumn) {
    // The fixed seed makes a failing round come back on the next run.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> number(-50, 50);
    std::vector<double> values(5000);
    for (double& value : values) {
        value = random() % 7 == 0 ? kGap : number(random);
    }
    const SampleTable table = Series(values, 3000);  // keeps samples 2000 to 4999
    for (int round = 0; round < 50; ++round) {
        // t0 lies in 1500 to 4499 and t1 up to 1999 later, so a range can begin before the oldest
        // kept sample, end after the newest, or do both.
        const int t0 = 1500 + static_cast<int>(random() % 3000);
        const int t1 = t0 + static_cast<int>(random() % 2000);
        const int columns = 1 + static_cast<int>(random() % 700);
        const std::vector<PlotColumn> got =
            Decimate(SeriesView{&table, 0}, seconds(t0), seconds(t1), columns);

        std::vector<PlotColumn> expected;
        // Starts as true so that the first column is not joined to anything, even if samples lie
        // before the range.
        bool gap = true;
        // Only the loop is cut to the samples the table still holds; the column is still reckoned
        // from t0, so a range starting too early leaves its first columns empty.
        for (int t = std::max(t0, 2000); t <= std::min(t1, 4999); ++t) {
            const double v = values[static_cast<std::size_t>(t)];
            if (std::isnan(v)) {
                gap = true;
                continue;
            }
            // A range of one instant would otherwise divide by zero.
            const int span = std::max(t1 - t0, 1);
            // At t = t1 the division gives exactly `columns`, one past the end, hence the cap.
            const int column = std::min(columns - 1, (t - t0) * columns / span);
            if (!expected.empty() && expected.back().column == column) {
                PlotColumn& c = expected.back();
                c.min = std::min(c.min, v);
                c.max = std::max(c.max, v);
                c.last = v;
            } else {
                // Joined if no gap came since the previous sample, however many empty columns lie
                // between the two.
                expected.push_back({column, v, v, v, v, !gap});
            }
            // Reset by any real sample, also one that falls into the same column. That is why a
            // gap inside a column has no effect on the next column's join.
            gap = false;
        }
        ASSERT_EQ(got, expected) << "t0 " << t0 << " t1 " << t1 << " columns " << columns;
        ASSERT_LE(got.size(), static_cast<std::size_t>(columns));
    }
}

}  // namespace
}  // namespace telvix::trend
