#include "trend/Decimation.h"

#include <algorithm>
#include <cmath>

namespace telvix::trend {

namespace {

// Where each column starts, in integers so that a sample's column never depends on rounding:
// the first time t with (t - t0) * columns / span >= c is t0 + ceil(c * span / columns),
// worked out without forming c * span, which could overflow for long ranges.
class ColumnBounds {
  public:
    ColumnBounds(core::EventTime t0, core::EventTime t1, int columns)
        : m_t0(t0.count()),
          m_columns(columns),
          // A range of one instant puts everything into the first column.
          m_quotient(std::max<std::int64_t>((t1 - t0).count(), 1) / columns),
          m_remainder(std::max<std::int64_t>((t1 - t0).count(), 1) % columns) {}

    std::int64_t Start(int column) const {
        const std::int64_t partial = column * m_remainder;
        return m_t0 + column * m_quotient + (partial + m_columns - 1) / m_columns;
    }

  private:
    std::int64_t m_t0;
    std::int64_t m_columns;
    std::int64_t m_quotient;
    std::int64_t m_remainder;
};

}  // namespace

void Decimate(const SeriesView& series, core::EventTime t0, core::EventTime t1, int columns,
              std::vector<PlotColumn>& out) {
    out.clear();
    if (columns <= 0 || t1 < t0 || !series.Used()) {
        return;
    }
    const SampleTable& table = *series.table;
    const std::size_t first = table.LowerBound(t0);
    const std::size_t last = table.UpperBound(t1);
    const ColumnBounds bounds(t0, t1, columns);
    int column = 0;
    std::int64_t nextColumnStart = bounds.Start(1);
    const int lastColumn = columns - 1;

    PlotColumn current;
    bool open = false;
    bool gapSinceLast = true;  // nothing before the range is joined to
    table.ForEach(series.column, first, last, [&](std::int64_t time, double value) {
        if (std::isnan(value)) {
            gapSinceLast = true;
            return;
        }
        // Column c holds the times t with floor((t - t0) * columns / (t1 - t0)) == c.
        while (column < lastColumn && time >= nextColumnStart) {
            ++column;
            nextColumnStart = bounds.Start(column + 1);
        }
        if (open && column == current.column) {
            current.min = std::min(current.min, value);
            current.max = std::max(current.max, value);
            current.last = value;
        } else {
            if (open) {
                out.push_back(current);
            }
            current = {column, value, value, value, value, !gapSinceLast};
            open = true;
        }
        gapSinceLast = false;
    });
    if (open) {
        out.push_back(current);
    }
}

std::vector<PlotColumn> Decimate(const SeriesView& series, core::EventTime t0, core::EventTime t1,
                                 int columns) {
    std::vector<PlotColumn> out;
    Decimate(series, t0, t1, columns, out);
    return out;
}

}  // namespace telvix::trend
