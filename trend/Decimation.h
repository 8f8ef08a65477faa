#pragma once

#include <vector>

#include "trend/TrendHistory.h"

namespace telvix::trend {

// What one pixel column of a plot shows of a series: the range its samples span and the first
// and last of them, so that a line drawn column by column looks like the line through every
// sample. joinsPrevious is false when a gap (or the start of the range) lies between this
// column's first sample and the previous shown column's last one: no line is drawn across it.
struct PlotColumn {
    int column = 0;
    double min = 0;
    double max = 0;
    double first = 0;
    double last = 0;
    bool joinsPrevious = false;

    friend bool operator==(const PlotColumn&, const PlotColumn&) = default;
};

// Min/max decimation of the samples from t0 to t1 (both included) over `columns` pixel
// columns of equal duration: at most one entry per column, in column order, columns without a
// number left out. The cost is one pass over the samples in the range and the result stays
// within `columns` entries, however long the history.
void Decimate(const SeriesView& series, core::EventTime t0, core::EventTime t1, int columns,
              std::vector<PlotColumn>& out);
std::vector<PlotColumn> Decimate(const SeriesView& series, core::EventTime t0, core::EventTime t1,
                                 int columns);

}  // namespace telvix::trend
