// The bounded sample table: the oldest rows go first, columns cost nothing until they hold a
// number, and reading across the ring's wrap sees the rows in time order.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "trend/SampleTable.h"
#include "trend/TrendHistory.h"

namespace telvix::trend {
namespace {

using std::chrono::seconds;

// Row i holds time i s, column 0 the number 10 i and column 1 a gap until row `firstUsed`.
SampleTable Filled(std::size_t capacity, int rows, int firstUsed) {
    SampleTable table(2, capacity);
    for (int i = 0; i < rows; ++i) {
        const std::array<double, 2> values{10.0 * i, i >= firstUsed ? -1.0 * i : SampleTable::kGap};
        table.Append(seconds(i), values);
    }
    return table;
}

// Reads the rows from `first` up to but not including `last`, and checks on the way that the times
// strictly rise, which a ring read in storage order would break.
std::vector<double> ColumnThroughForEach(const SampleTable& table, std::size_t column,
                                         std::size_t first, std::size_t last) {
    std::vector<double> values;
    // Lower than any time in these tests, so the first row passes the check too.
    std::int64_t previous = INT64_MIN;
    table.ForEach(column, first, last, [&](std::int64_t time, double value) {
        EXPECT_GT(time, previous);
        previous = time;
        values.push_back(value);
    });
    return values;
}

TEST(SampleTableTest, DropsTheOldestRowsOnceFull) {
    // Eight rows into room for five drop the rows of 0, 1 and 2 s, so row r now holds r + 3 s.
    const SampleTable table = Filled(5, 8, 0);
    ASSERT_EQ(table.Size(), 5u);
    for (std::size_t row = 0; row < 5; ++row) {
        EXPECT_EQ(table.TimeAt(row), seconds(row + 3));
        EXPECT_EQ(table.ValueAt(0, row), 10.0 * static_cast<double>(row + 3));
    }
    EXPECT_EQ(ColumnThroughForEach(table, 0, 1, 5), (std::vector<double>{40, 50, 60, 70}));
    // Time 4 s sits in row 1: LowerBound gives the first row not before it, UpperBound the first
    // row after it. Times outside the kept rows give 0 and the row count, so the pair can serve
    // directly as the bounds of a ForEach.
    EXPECT_EQ(table.LowerBound(seconds(4)), 1u);
    EXPECT_EQ(table.UpperBound(seconds(4)), 2u);
    EXPECT_EQ(table.LowerBound(seconds(0)), 0u);
    EXPECT_EQ(table.UpperBound(seconds(99)), 5u);
}

TEST(SampleTableTest, AColumnStartedLateReadsGapsBeforeItsFirstNumber) {
    // The column starts before, at and after the ring fills.
    for (int firstUsed : {2, 5, 7}) {
        SCOPED_TRACE(firstUsed);
        // Rows 4 to 8 are left of the nine. A first number at 2 leaves no gap among them, at 5 one
        // gap (row 0), and at 7 three gaps (rows 0 to 2).
        const SampleTable table = Filled(5, 9, firstUsed);
        for (std::size_t row = 0; row < table.Size(); ++row) {
            // Turns the position in the table back into the number of the appended row, as four
            // have been dropped.
            const int i = static_cast<int>(row) + 4;
            const double value = table.ValueAt(1, row);
            if (i < firstUsed) {
                EXPECT_TRUE(std::isnan(value)) << "row " << row;
            } else {
                EXPECT_EQ(value, -1.0 * i) << "row " << row;
            }
        }
    }
}

TEST(SampleTableTest, UnusedColumnsTakeNoMemory) {
    SampleTable table(20, 1000);
    std::array<double, 20> values{};
    values.fill(SampleTable::kGap);
    values[3] = 1;
    for (int i = 0; i < 1000; ++i) {
        table.Append(seconds(i), values);
    }
    EXPECT_TRUE(table.ColumnUsed(3));
    EXPECT_FALSE(table.ColumnUsed(4));
    // One time and one number per row: with 8-byte types 16,000 bytes, where twenty filled columns
    // would need 168,000.
    EXPECT_EQ(table.MemoryBytes(), 1000 * (sizeof(std::int64_t) + sizeof(double)));
}

TEST(SampleTableTest, TwentyFourHoursOfTwelveSeriesStayUnderTwentyMegabytes) {
    TrendHistory history;
    TrendHistory::FrameValues values{};
    values.fill(SampleTable::kGap);
    for (std::size_t i = 0; i < 12; ++i) {
        values[i] = static_cast<double>(i);
    }
    // Two days at a row a second, twice what is kept, so the size is measured after the oldest
    // rows have been dropped. At 8 bytes for the time and for each of twelve numbers, 86,400 rows
    // come to 8,985,600 bytes.
    for (int i = 0; i < 2 * 86'400; ++i) {
        history.AppendFrame(seconds(i), values);
    }
    EXPECT_EQ(history.Frames().Size(), 86'400u);
    EXPECT_LT(history.MemoryBytes(), 20u * 1024 * 1024);
}

}  // namespace
}  // namespace telvix::trend
