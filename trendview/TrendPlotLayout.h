#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <string_view>
#include <vector>

#include "trend/Decimation.h"
#include "trend/TrendHistory.h"
#include "trendview/TrendPlotRequest.h"

namespace telvix::trendview {

// A value axis shared by the shown series of one unit, scaled to their visible numbers.
struct UnitAxis {
    std::string_view unit;
    double low = 0;
    double high = 1;
    int x = 0;         // where the axis line stands
    bool left = true;  // ticks and labels to the left of it

    double ToY(double value, const QRect& plot) const;
};

// One shown series as drawn: its pixel columns (decimated from the history) on its unit's axis.
struct PlottedSeries {
    trend::TrendSeries series;
    QColor color;
    std::size_t axis = 0;
    std::vector<trend::PlotColumn> columns;
};

// Everything a plot draws, worked out from the history before any painting: the plot area, the
// time range, the unit axes and every shown series' columns (one per pixel of the plot's
// width, so the work does not grow with the history).
struct TrendPlotLayout {
    QRect bounds;
    QRect plot;
    core::EventTime from{};
    core::EventTime to{};
    core::EventTime origin{};
    std::vector<UnitAxis> axes;
    std::vector<PlottedSeries> series;

    // The time at a horizontal pixel position, and back.
    core::EventTime TimeAt(double x) const;
    double XAt(core::EventTime time) const;
};

// Where the plot area lies within `bounds` (what LayOutTrendPlot gives as `plot`), without
// looking at any sample.
QRect PlotArea(const TrendPlotRequest& request, const QRect& bounds);

TrendPlotLayout LayOutTrendPlot(const trend::TrendHistory& history, const TrendPlotRequest& request,
                                const QRect& bounds);

// The colour a series is drawn in, the same in every plot.
QColor SeriesColor(trend::TrendSeries series);

// A time since the origin as the axis and the read-out show it: "h:mm:ss", with tenths when
// `fine` is set.
QString FormatElapsed(core::EventTime sinceOrigin, bool fine = false);

}  // namespace telvix::trendview
