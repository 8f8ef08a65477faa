/*
 * Merges two time-ordered sample tables, one with a row per frame and one with a row per minute,
 * into a single CSV stream. Each table gets a cursor over its rows in the asked range, and the
 * loop writes the earlier of the two current rows until both cursors are done. A table with no
 * chosen series gets an empty cursor, so its sample times add no rows.
 */
#include "trend/TrendCsv.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace telvix::trend {

namespace {

// Stays in integers so that no nanosecond is lost to rounding. The sign is written apart because a
// value between -1 s and 0 has a whole part of zero, which would lose it.
void AppendSeconds(std::string& line, core::EventTime sinceOrigin) {
    std::int64_t nanoseconds = sinceOrigin.count();
    if (nanoseconds < 0) {
        line += '-';
        nanoseconds = -nanoseconds;
    }
    const std::string fraction = std::to_string(nanoseconds % 1'000'000'000);
    line += std::to_string(nanoseconds / 1'000'000'000);
    line += '.';
    // The remainder has at most nine digits; 5 ns gives "5" after eight zeros, so 0.000000005.
    line.append(9 - fraction.size(), '0');
    line += fraction;
}

void AppendNumber(std::string& line, double value) {
    if (std::isnan(value)) {
        return;
    }
    // The shortest form of a double takes at most 24 characters, so the conversion always fits.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    line.append(buffer.data(), result.ptr);
}

// The rows of one table within the range, walked in step with the other table's.
struct Cursor {
    const SampleTable* table;
    std::size_t row;
    std::size_t end;

    bool Done() const { return row >= end; }
    core::EventTime Time() const { return table->TimeAt(row); }
};

}  // namespace

bool WriteTrendCsv(std::ostream& out, const TrendHistory& history,
                   std::span<const TrendSeries> series, core::EventTime from, core::EventTime to) {
    std::string line = "time_s";
    bool anyFrameSeries = false;
    bool anyMinuteSeries = false;
    for (TrendSeries one : series) {
        line += ',';
        line += Info(one).name;
        (IsFrameSeries(one) ? anyFrameSeries : anyMinuteSeries) = true;
    }
    out << line << '\n';
    const core::EventTime origin = history.Origin().value_or(core::EventTime{});

    auto range = [&](const SampleTable& table, bool wanted) {
        return wanted ? Cursor{&table, table.LowerBound(from), table.UpperBound(to)}
                      : Cursor{&table, 0, 0};
    };
    Cursor frames = range(history.Frames(), anyFrameSeries);
    Cursor minutes = range(history.Minutes(), anyMinuteSeries);
    while (!frames.Done() || !minutes.Done()) {
        // At equal times the frame row goes first; each row carries its own table's numbers.
        const bool frameRow = !frames.Done() && (minutes.Done() || frames.Time() <= minutes.Time());
        Cursor& cursor = frameRow ? frames : minutes;
        line.clear();
        AppendSeconds(line, cursor.Time() - origin);
        for (TrendSeries one : series) {
            line += ',';
            // The comma is already written, so a skipped cell still keeps later cells under their
            // headers.
            if (IsFrameSeries(one) == frameRow) {
                AppendNumber(line, history.Series(one).ValueAt(cursor.row));
            }
        }
        out << line << '\n';
        ++cursor.row;
    }
    // Flushing first lets a failure on buffered data show in the state returned below.
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace telvix::trend
