// The CSV export reads back as exactly the samples of the range it was asked for.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/trend/TrendFeed.h"
#include "trend/TrendCsv.h"
#include "trend/TrendRecorder.h"

using namespace telvix::trend;

namespace telvix::test {
namespace {

using namespace std::chrono_literals;

// getline yields nothing after a final comma, so an empty last cell has to be added by hand: "1,,"
// gives "1" and "" from the loop and one more "" from the check below, three cells in all.
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, ',')) {
        cells.push_back(cell);
    }
    if (!line.empty() && line.back() == ',') {
        cells.emplace_back();
    }
    return cells;
}

// An empty cell stands for a gap. Otherwise the whole cell must be a number: from_chars stops at
// the first character it cannot use, and the pointer check reports anything left over.
double Number(const std::string& cell) {
    if (cell.empty()) {
        return SampleTable::kGap;
    }
    double value = 0;
    const auto result = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    EXPECT_EQ(result.ptr, cell.data() + cell.size()) << cell;
    return value;
}

// Equality in which two gaps match, as NaN == NaN is false. No tolerance is allowed, so the export
// must write enough digits to restore each number.
bool Same(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// A drive of frames 250 ms apart with malformed values, a unit switch and rejected frames.
void Drive(TrendFeed& feed) {
    // The frames run from 3 s to 152.75 s, well past both ends of the exported range. The unit
    // letter changes at frame 300, at 78 s, so both fuel level series have numbers as well as gaps
    // within the range.
    for (int i = 0; i < 600; ++i) {
        const auto at = std::chrono::milliseconds(3'000 + 250 * i);
        char text[128];
        std::snprintf(text, sizeof text, "S000000 H%04d J%03d %c%03d.%d C%07d.%03d I%+04d ",
                      (i * 37) % 10000, i % 7 == 0 ? 999 : i % 200, i < 300 ? 'G' : 'R', i % 1000,
                      i % 10, 1'000'000 + i, (i * 123) % 1000, i % 90 - 40);
        std::string frame = text;
        if (i % 11 == 0) {
            // Replaces three characters by three, so that the speed alone is malformed and the
            // fields after it keep their places.
            frame.replace(frame.find('J') + 1, 3, "0x1");  // malformed speed
        }
        // Frame 0 is among the rejected ones, so the first event, from which the export counts its
        // seconds, is a bad frame.
        if (i % 13 == 0) {
            feed.BadFrame(at, frame);
        } else {
            feed.Frame(at, frame);
        }
    }
}

TEST(TrendCsvTest, ExportReadsBackAsTheSamplesOfTheRange) {
    TrendHistory history;
    TrendRecorder recorder(history);
    TrendFeed feed(recorder);
    Drive(feed);
    // One series comes from the minute table and the others from the frame table, so the export
    // has to merge two sets of rows by time.
    const std::vector<TrendSeries> series{TrendSeries::Speed,
                                          TrendSeries::CrcErrorsPerMinute,
                                          TrendSeries::FuelLevelPercent,
                                          TrendSeries::FuelLevelLitres,
                                          TrendSeries::Mileage,
                                          TrendSeries::Temperature};
    const core::EventTime from = 20s;
    const core::EventTime to = 130s;
    std::ostringstream out;
    ASSERT_TRUE(WriteTrendCsv(out, history, series, from, to));

    std::istringstream in(out.str());
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line,
              "time_s,speed,crc_errors_per_minute,fuel_level_percent,fuel_level_litres,mileage,"
              "temperature");
    // Walk both tables' rows within the range in time order, as the export must have.
    const SampleTable& frames = history.Frames();
    const SampleTable& minutes = history.Minutes();
    std::size_t frameRow = frames.LowerBound(from);
    std::size_t minuteRow = minutes.LowerBound(from);
    std::size_t rows = 0;
    bool sawGap = false;
    while (std::getline(in, line)) {
        const std::vector<std::string> cells = Cells(line);
        ASSERT_EQ(cells.size(), series.size() + 1) << line;
        // Every frame carries a well-formed mileage; minute rows have none.
        const bool isFrame = !cells[5].empty();
        const SampleTable& table = isFrame ? frames : minutes;
        // A reference, so that the increment at the end of the loop moves on only the table this
        // line came from.
        std::size_t& row = isFrame ? frameRow : minuteRow;
        ASSERT_LT(row, table.Size());
        const core::EventTime time = table.TimeAt(row);
        // Seconds since the first event (3 s), exact to the nanosecond.
        EXPECT_EQ(std::llround(std::stod(cells[0]) * 1e3), (time - 3s) / 1ms) << line;
        // The point and nine decimals make 10: in "17.000000000" the length is 12 and the point is
        // at 2.
        EXPECT_EQ(cells[0].size() - cells[0].find('.'), 10u) << line;
        for (std::size_t i = 0; i < series.size(); ++i) {
            // A line holds values of one table only; the cells of the other table's series must be
            // there but empty.
            if (IsFrameSeries(series[i]) != isFrame) {
                EXPECT_EQ(cells[i + 1], "") << line;
                continue;
            }
            const double sample = history.Series(series[i]).ValueAt(row);
            sawGap = sawGap || std::isnan(sample);
            EXPECT_TRUE(Same(Number(cells[i + 1]), sample))
                << line << " column " << i + 1 << " sample " << sample;
        }
        ++row;
        ++rows;
    }
    // Both positions must have reached the end of the range, otherwise the export left out rows at
    // its end.
    EXPECT_EQ(frameRow, frames.UpperBound(to));
    EXPECT_EQ(minuteRow, minutes.UpperBound(to));
    // Frames 68 to 508 lie in the range, 441 of them. Leaving out the 34 rejected ones gives 407
    // frame rows, before any minute rows.
    EXPECT_GT(rows, 400u);
    // Makes sure that the comparison above really met a gap in the series' own cells.
    EXPECT_TRUE(sawGap);
}

}  // namespace
}  // namespace telvix::test
