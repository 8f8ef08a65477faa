/*
 * Computes the geometry of a trend plot from a request, a history and a rectangle, without drawing
 * anything. The shown units decide how many value axes are needed, and these with the legend rows
 * decide the plot area. Each series is then reduced to the plot's width in columns, whose extremes
 * set the range of the axis it shares with the other series of its unit. The layout's conversions
 * between time, value and pixels rest on that area and those ranges.
 */
#include "trendview/TrendPlotLayout.h"

#include <QFontMetrics>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace telvix::trendview {

namespace {

constexpr int kAxisWidth = 80;
constexpr int kLegendRowHeight = 18;
constexpr int kLegendEntryWidth = 220;
constexpr int kTimeAxisHeight = 28;
constexpr int kMargin = 10;
// Room above the plot for the unit names over the axes.
constexpr int kUnitRowHeight = 16;

// Indexed by the series' enum value, so a series keeps its colour whichever others are shown.
constexpr std::array<QRgb, trend::kTrendSeriesCount> kPalette{
    0x1f77b4, 0xd62728, 0x2ca02c, 0xff7f0e, 0x9467bd, 0x8c564b, 0xe377c2,
    0x7f7f7f, 0xbcbd22, 0x17becf, 0x393b79, 0x637939, 0x8c6d31, 0x843c39,
    0x7b4173, 0x3182bd, 0xe6550d, 0x31a354, 0x756bb1, 0x636363, 0xc00000,
};

// Rounds up to whole rows: a width of 1280 fits (1280 - 20) / 220 = 5 entries, so 7 series take 2
// rows. At least one entry per row is assumed, which also avoids dividing by zero in a narrow
// window.
int LegendRows(const TrendPlotRequest& request, int width) {
    const int perRow = std::max(1, (width - 2 * kMargin) / kLegendEntryWidth);
    return (static_cast<int>(request.series.size()) + perRow - 1) / perRow;
}

// The units in order of first appearance among the shown series.
std::vector<std::string_view> Units(const TrendPlotRequest& request) {
    // The views point into the constant series table, so they may be kept in the layout's axes.
    std::vector<std::string_view> units;
    for (trend::TrendSeries series : request.series) {
        if (std::find(units.begin(), units.end(), trend::Info(series).unit) == units.end()) {
            units.push_back(trend::Info(series).unit);
        }
    }
    return units;
}

// Widens a range to show its numbers with a little room, and a flat line in the middle.
void Pad(UnitAxis& axis, double low, double high) {
    // True for a unit without samples, whose range is still infinity to minus infinity, and also
    // if either end is NaN.
    if (!(low <= high)) {
        low = 0;
        high = 1;
    }
    if (low == high) {
        // A flat 100 becomes 95 to 105, and a flat 0 becomes -0.5 to 0.5, since 5 % of zero would
        // leave no range to divide by.
        const double half = std::max(std::abs(low) * 0.05, 0.5);
        low -= half;
        high += half;
    }
    const double room = (high - low) * 0.05;
    axis.low = low - room;
    axis.high = high + room;
}

}  // namespace

// Pixel rows grow downwards, so low lands on the centre of the bottom row and high on that of the
// top row. The two must differ, which Pad provides for.
double UnitAxis::ToY(double value, const QRect& plot) const {
    const double share = (value - low) / (high - low);
    return plot.bottom() + 0.5 - share * (plot.height() - 1);
}

// The inverse of XAt, cut to whole nanoseconds. An x outside the plot gives a time outside the
// range.
core::EventTime TrendPlotLayout::TimeAt(double x) const {
    const double share = (x - plot.left()) / std::max(plot.width(), 1);
    return from + core::EventTime(
                      static_cast<std::int64_t>(share * static_cast<double>((to - from).count())));
}

double TrendPlotLayout::XAt(core::EventTime time) const {
    // At least 1 ns, so a range of zero length does not divide by zero.
    const double span = static_cast<double>(std::max<std::int64_t>((to - from).count(), 1));
    return plot.left() + static_cast<double>((time - from).count()) / span * plot.width();
}

// Axes are shared out between the sides, the left taking the odd one: 3 units give 2 left and 1
// right. With bounds of 1280 x 720 at 0,0 and one legend row, the plot then runs from x 170 to
// 1189 and from y 44 to 691.
QRect PlotArea(const TrendPlotRequest& request, const QRect& bounds) {
    const std::size_t units = Units(request).size();
    const int leftAxes = static_cast<int>((units + 1) / 2);
    const int rightAxes = static_cast<int>(units / 2);
    const int top = bounds.top() + kMargin +
                    LegendRows(request, bounds.width()) * kLegendRowHeight + kUnitRowHeight;
    const QRect plot(QPoint(bounds.left() + kMargin + leftAxes * kAxisWidth, top),
                     QPoint(bounds.right() - kMargin - rightAxes * kAxisWidth,
                            bounds.bottom() - kTimeAxisHeight));
    // When the axes and legend leave no room, a tiny area in the corner stands in, so that later
    // steps still get a positive size.
    if (plot.width() < 2 || plot.height() < 2) {
        return QRect(bounds.topLeft(), QSize(2, 2));
    }
    return plot;
}

TrendPlotLayout LayOutTrendPlot(const trend::TrendHistory& history, const TrendPlotRequest& request,
                                const QRect& bounds) {
    TrendPlotLayout layout;
    layout.bounds = bounds;
    layout.from = request.from;
    // A reversed range shrinks to the single instant from.
    layout.to = std::max(request.to, request.from);
    layout.origin = history.Origin().value_or(core::EventTime{});

    const std::vector<std::string_view> units = Units(request);
    layout.plot = PlotArea(request, bounds);

    // Starting from inverted infinities lets the first column replace both ends.
    std::vector<double> lows(units.size(), std::numeric_limits<double>::infinity());
    std::vector<double> highs(units.size(), -std::numeric_limits<double>::infinity());
    for (trend::TrendSeries series : request.series) {
        PlottedSeries plotted{series, SeriesColor(series), 0, {}};
        // The axes are built below in the order of units, so this position is also the index into
        // layout.axes.
        plotted.axis = static_cast<std::size_t>(
            std::find(units.begin(), units.end(), trend::Info(series).unit) - units.begin());
        trend::Decimate(history.Series(series), layout.from, layout.to, layout.plot.width(),
                        plotted.columns);
        for (const trend::PlotColumn& column : plotted.columns) {
            // Taking both extremes of each column keeps short peaks within the axis range.
            lows[plotted.axis] = std::min(lows[plotted.axis], column.min);
            highs[plotted.axis] = std::max(highs[plotted.axis], column.max);
        }
        layout.series.push_back(std::move(plotted));
    }
    for (std::size_t i = 0; i < units.size(); ++i) {
        UnitAxis axis;
        axis.unit = units[i];
        // Units alternate sides and move outwards: the first is at the plot's left edge, the
        // second at its right edge, and the third one axis width further left.
        axis.left = i % 2 == 0;
        const int slot = static_cast<int>(i / 2);
        axis.x = axis.left ? layout.plot.left() - slot * kAxisWidth
                           : layout.plot.right() + slot * kAxisWidth;
        Pad(axis, lows[i], highs[i]);
        layout.axes.push_back(axis);
    }
    return layout;
}

QColor SeriesColor(trend::TrendSeries series) {
    // QColor makes an opaque colour from a QRgb, so the palette entries need no alpha.
    return QColor(kPalette[trend::Index(series)]);
}

// Cuts to tenths rather than rounding, so a time is not shown before it is reached. For 3725.48 s
// there are 37254 tenths, giving 1:02:05, or 1:02:05.4 when fine. Hours are not wrapped into days.
QString FormatElapsed(core::EventTime sinceOrigin, bool fine) {
    const bool negative = sinceOrigin.count() < 0;
    const std::int64_t tenths = std::abs(sinceOrigin.count()) / 100'000'000;
    const std::int64_t seconds = tenths / 10;
    QString text = QStringLiteral("%1%2:%3:%4")
                       .arg(negative ? "-" : "")
                       .arg(seconds / 3600)
                       .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                       .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (fine) {
        text += QStringLiteral(".%1").arg(tenths % 10);
    }
    return text;
}

}  // namespace telvix::trendview
