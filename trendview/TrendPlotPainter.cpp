/*
 * Draws a trend plot from a layout worked out beforehand, in coordinates of the target device.
 * Drawing goes back to front: background, time grid, value axes, series clipped to the plot, then
 * the legend and an optional cursor. The layout carries the geometry and the pixel columns, while
 * the history is read again only for the cursor's values. Series take one of two routes, plain
 * pixel writes into a suitable image or general painter calls, and the two have to keep looking
 * alike. The tick helpers choose round steps from the range and the room there is.
 */
#include "trendview/TrendPlotPainter.h"

#include <QFontMetrics>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPointF>
#include <QVector>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "trend/SampleLookup.h"

namespace telvix::trendview {

namespace {

using namespace std::chrono_literals;

const QColor kGrid(0xe4, 0xe4, 0xe4);
const QColor kAxis(0x60, 0x60, 0x60);

// A NaN reads as a dash. Other values get up to ten significant digits, so 123456.789 stays as it
// is, while 1e12 appears in exponent form.
QString FormatValue(double value) {
    return std::isnan(value) ? QStringLiteral("—") : QString::number(value, 'g', 10);
}

// Allows one tick per 110 pixels but never fewer than two: a plot 880 pixels wide asks TimeStep
// for at most 8. Ticks are counted from the origin, not from the left edge, so labels stay round
// numbers when the range is moved.
void PaintTimeAxis(QPainter& painter, const TrendPlotLayout& layout) {
    const QRect& plot = layout.plot;
    const int most = std::max(2, plot.width() / 110);
    const core::EventTime step = TimeStep(layout.to - layout.from, most);
    const core::EventTime sinceOrigin = layout.from - layout.origin;
    // The first tick at a whole step since the origin.
    core::EventTime tick =
        layout.origin + step * ((sinceOrigin.count() + step.count() - 1) / step.count());
    // Integer division truncates toward zero, which already rounds a negative quotient up. With a
    // 1 s step and a start 2.5 s before the origin this gives -2 s, the first tick inside the
    // range; the formula above would give -1 s and lose a tick.
    if (sinceOrigin.count() < 0) {
        tick = layout.origin + step * (sinceOrigin.count() / step.count());
    }
    // The steps below one second are 100, 200 and 500 ms, so tenths are enough to tell
    // neighbouring labels apart.
    const bool fine = step < 1s;
    for (; tick <= layout.to; tick += step) {
        const double x = layout.XAt(tick);
        painter.setPen(kGrid);
        painter.drawLine(QLineF(x, plot.top(), x, plot.bottom()));
        painter.setPen(kAxis);
        painter.drawLine(QLineF(x, plot.bottom(), x, plot.bottom() + 4));
        const QString label = FormatElapsed(tick - layout.origin, fine);
        const int width = painter.fontMetrics().horizontalAdvance(label);
        // Text is placed by its baseline, so the ascent is added to keep the whole label below the
        // tick mark.
        painter.drawText(
            QPointF(x - width / 2.0, plot.bottom() + 6 + painter.fontMetrics().ascent()), label);
    }
    painter.setPen(kAxis);
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
}

void PaintValueAxis(QPainter& painter, const TrendPlotLayout& layout, const UnitAxis& axis) {
    const QRect& plot = layout.plot;
    const QFontMetrics metrics = painter.fontMetrics();
    painter.setPen(kAxis);
    painter.drawLine(QLineF(axis.x, plot.top(), axis.x, plot.bottom()));
    const int most = std::max(2, plot.height() / 40);
    // An empty range gives no ticks, and then only the axis line and the unit are drawn.
    const std::vector<double> ticks = ValueTicks(axis.low, axis.high, most);
    // As many decimals as the step between ticks needs.
    const int decimals =
        ticks.size() < 2
            ? 2
            : std::clamp(static_cast<int>(-std::floor(std::log10(ticks[1] - ticks[0]) + 1e-9)), 0,
                         9);
    for (double value : ticks) {
        const double y = axis.ToY(value, plot);
        const double outward = axis.left ? -4 : 4;
        painter.drawLine(QLineF(axis.x, y, axis.x + outward, y));
        const QString label = QString::number(value, 'f', decimals);
        const int width = metrics.horizontalAdvance(label);
        const double x = axis.left ? axis.x - 6 - width : axis.x + 6;
        painter.drawText(QPointF(x, y + metrics.ascent() / 2.0 - 1), label);
    }
    // A string_view need not end in a null character, so its length is passed along.
    const QString unit = QString::fromUtf8(axis.unit.data(), static_cast<int>(axis.unit.size()));
    const int width = metrics.horizontalAdvance(unit);
    const double x = axis.left ? axis.x - 4 - width : axis.x + 4;
    painter.drawText(QPointF(x, plot.top() - 3), unit);
}

// Each run of columns between gaps as one polyline through every column's first, lowest,
// highest and last number: a column's stroke spans what its samples span, and a line joins it
// to the next column. A lone sample becomes a dot.
void PaintSeriesWithPainter(QPainter& painter, const TrendPlotLayout& layout,
                            const PlottedSeries& series) {
    const UnitAxis& axis = layout.axes[series.axis];
    const QRect& plot = layout.plot;
    QPen line(series.color, 1);
    line.setCosmetic(true);
    QPen dot(series.color, 3, Qt::SolidLine, Qt::RoundCap);
    QPolygonF run;
    // A column adds at most four points: first, lowest, highest and last.
    run.reserve(static_cast<qsizetype>(series.columns.size()) * 4);
    // Draws and empties the points gathered so far. It runs before a column that starts after a
    // gap and once more after the loop, without which the last run would never appear. An empty
    // run, as at the very first column, draws nothing.
    auto finishRun = [&] {
        painter.setPen(run.size() == 1 ? dot : line);
        if (run.size() == 1) {
            painter.drawPoint(run.front());
        } else if (!run.isEmpty()) {
            painter.drawPolyline(run);
        }
        run.clear();
    };
    for (const trend::PlotColumn& column : series.columns) {
        if (!column.joinsPrevious) {
            finishRun();
        }
        const double x = plot.left() + column.column + 0.5;
        run.append(QPointF(x, axis.ToY(column.first, plot)));
        // When lowest and highest are equal the column is a single point. Adding the others would
        // repeat it and keep a lone sample from being recognised by its run size of one.
        if (column.min != column.max) {
            run.append(QPointF(x, axis.ToY(column.min, plot)));
            run.append(QPointF(x, axis.ToY(column.max, plot)));
            run.append(QPointF(x, axis.ToY(column.last, plot)));
        }
    }
    finishRun();
}

// The image a painter draws on when its pixels can be written directly: a 32-bit image,
// no antialiasing, no transformation.
QImage* DirectTarget(QPainter& painter) {
    auto* image = dynamic_cast<QImage*>(painter.device());
    const bool plain = image != nullptr &&
                       (image->format() == QImage::Format_RGB32 ||
                        image->format() == QImage::Format_ARGB32_Premultiplied) &&
                       !painter.testRenderHint(QPainter::Antialiasing) &&
                       painter.transform().isIdentity() && image->devicePixelRatio() == 1;
    return plain ? image : nullptr;
}

// The same picture without antialiasing, written straight into the image's pixels: a column is
// one vertical run of pixels covering its samples and the join from the column before. With
// every pixel column busy (a long range), this is most of a redraw's drawing, and a run of
// plain stores costs far less than the painter's general line drawing. Joins across empty
// columns (a short range) are few and left to the painter.
void PaintSeriesDirectly(QImage& image, QPainter& painter, const TrendPlotLayout& layout,
                         const PlottedSeries& series) {
    const UnitAxis& axis = layout.axes[series.axis];
    const QRect& plot = layout.plot;
    // Full alpha makes the same value right for both accepted formats, since premultiplying
    // changes nothing in an opaque colour.
    const QRgb rgb = series.color.rgba() | 0xff000000u;
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const int top = std::max(plot.top(), 0);
    const int bottom = std::min(plot.bottom(), image.height() - 1);
    // Direct writes bypass the painter's clip, so rows are clamped to the part of the plot inside
    // the image. A value beyond it lands on the edge row.
    const auto yOf = [&](double value) {
        return std::clamp(static_cast<int>(std::floor(axis.ToY(value, plot))), top, bottom);
    };
    const auto run = [&](int x, int from, int to) {
        if (x < 0 || x >= image.width()) {
            return;
        }
        for (int y = from; y <= to; ++y) {
            reinterpret_cast<QRgb*>(bits + y * stride)[x] = rgb;
        }
    };
    QPen line(series.color, 1);
    line.setCosmetic(true);
    painter.setPen(line);
    const std::vector<trend::PlotColumn>& columns = series.columns;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const trend::PlotColumn& column = columns[i];
        const int x = plot.left() + column.column;
        // Rows grow downward, so the largest value has the smallest row: `high` is at or above
        // `low` on screen, the order `run` needs to draw anything.
        int high = yOf(column.max);
        int low = yOf(column.min);
        const bool joinedNext = i + 1 < columns.size() && columns[i + 1].joinsPrevious;
        // Looks back at the column before, so the first column must not be marked as joining one.
        if (column.joinsPrevious) {
            const trend::PlotColumn& previous = columns[i - 1];
            // For neighbouring columns the join is folded into the vertical run. If the last
            // sample before was at row 50 and this column covers rows 30 to 40, the run becomes 30
            // to 50.
            if (previous.column + 1 == column.column) {
                const int from = yOf(previous.last);
                high = std::min(high, from);
                low = std::max(low, from);
            } else {
                painter.drawLine(
                    QPointF(plot.left() + previous.column + 0.5, axis.ToY(previous.last, plot)),
                    QPointF(x + 0.5, axis.ToY(column.first, plot)));
            }
        } else if (!joinedNext && high == low) {
            // A lone sample: a dot of three by three pixels.
            run(x - 1, std::max(high - 1, top), std::min(high + 1, bottom));
            run(x + 1, std::max(high - 1, top), std::min(high + 1, bottom));
            high = std::max(high - 1, top);
            low = std::min(low + 1, bottom);
        }
        run(x, high, low);
    }
}

void PaintSeries(QPainter& painter, const TrendPlotLayout& layout, const PlottedSeries& series) {
    if (QImage* image = DirectTarget(painter)) {
        PaintSeriesDirectly(*image, painter, layout, series);
    } else {
        PaintSeriesWithPainter(painter, layout, series);
    }
}

// Cells are 220 pixels wide and 18 high, filled row by row. With bounds 900 pixels wide there are
// four to a row, so the sixth series is second in the second row.
void PaintLegend(QPainter& painter, const TrendPlotLayout& layout) {
    const QFontMetrics metrics = painter.fontMetrics();
    const int left = layout.bounds.left() + 10;
    const int perRow = std::max(1, (layout.bounds.width() - 20) / 220);
    for (std::size_t i = 0; i < layout.series.size(); ++i) {
        const int row = static_cast<int>(i) / perRow;
        const int x = left + static_cast<int>(i) % perRow * 220;
        const int y = layout.bounds.top() + 10 + row * 18;
        painter.fillRect(QRect(x, y + 4, 14, 8), layout.series[i].color);
        painter.setPen(Qt::black);
        const std::string_view label = trend::Info(layout.series[i].series).label;
        painter.drawText(QPoint(x + 20, y + metrics.ascent()),
                         QString::fromUtf8(label.data(), static_cast<int>(label.size())));
    }
}

}  // namespace

// Draws nothing when the cursor's time falls outside the plot. The values shown are those of the
// nearest samples, not interpolated between them. The painter's pen is left changed, since state
// is not saved here.
void PaintTrendCursor(QPainter& painter, const TrendPlotLayout& layout,
                      const trend::TrendHistory& history, core::EventTime cursor) {
    const QRect& plot = layout.plot;
    const double x = layout.XAt(cursor);
    if (x < plot.left() || x > plot.right()) {
        return;
    }
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawLine(QLineF(x, plot.top(), x, plot.bottom()));

    QStringList lines{FormatElapsed(cursor - layout.origin, true)};
    for (const PlottedSeries& series : layout.series) {
        const std::optional<trend::TrendSample> sample =
            trend::NearestSample(history.Series(series.series), cursor);
        const std::string_view label = trend::Info(series.series).label;
        // Passing both texts in one call substitutes them together, so a percent sign in a label
        // is not taken for a placeholder.
        lines << QStringLiteral("%1: %2").arg(
            QString::fromUtf8(label.data(), static_cast<int>(label.size())),
            sample ? FormatValue(sample->value) : QStringLiteral("—"));
    }
    const QFontMetrics metrics = painter.fontMetrics();
    int width = 0;
    for (const QString& line : lines) {
        width = std::max(width, metrics.horizontalAdvance(line));
    }
    const int height = static_cast<int>(lines.size()) * metrics.height() + 8;
    QRect box(static_cast<int>(x) + 8, plot.top() + 8, width + 12, height);
    // With the plot ending at 800, a cursor at 750 and a box 120 wide, the box would reach 877, so
    // it moves to the cursor's left and ends at 742.
    if (box.right() > plot.right()) {
        box.moveRight(static_cast<int>(x) - 8);
    }
    painter.fillRect(box, QColor(255, 255, 255, 230));
    painter.setPen(kAxis);
    painter.drawRect(box);
    for (int i = 0; i < lines.size(); ++i) {
        painter.setPen(i == 0 ? QColor(Qt::black)
                              : layout.series[static_cast<std::size_t>(i - 1)].color);
        painter.drawText(
            QPoint(box.left() + 6, box.top() + 4 + metrics.ascent() + i * metrics.height()),
            lines[i]);
    }
}

// Takes the smallest round step not below range / `most`. For 3 to 47 with `most` 5 that is 8.8,
// so the step is 10 and the ticks are 10, 20, 30 and 40. When both ends fall on ticks there can be
// `most` + 1 of them: 0 to 10 gives 0, 2, 4, 6, 8, 10.
std::vector<double> ValueTicks(double low, double high, int most) {
    std::vector<double> ticks;
    // Written as a negation so that a NaN limit also ends here.
    if (!(high > low) || most < 1) {
        return ticks;
    }
    const double rough = (high - low) / most;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power * 10;
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (power * factor >= rough) {
            step = power * factor;
            break;
        }
    }
    // Each tick from its own index, so that no rounding error builds up along the axis.
    const double first = std::ceil(low / step);
    for (double index = first; index * step <= high; ++index) {
        // Rounding up a small negative quotient gives negative zero; pushing a plain 0 keeps a
        // minus sign out of the label.
        ticks.push_back(index == 0 ? 0 : index * step);
    }
    return ticks;
}

// `most` must be at least 1, as the fallback divides by it.
core::EventTime TimeStep(core::EventTime span, int most) {
    static constexpr std::array<core::EventTime, 21> kSteps{
        100ms, 200ms, 500ms, 1s,    2s, 5s, 10s, 15s, 30s, 1min, 2min,
        5min,  10min, 15min, 30min, 1h, 2h, 3h,  6h,  12h, 24h};
    for (core::EventTime step : kSteps) {
        // The whole steps in the span, plus one, bound the number of ticks, hence the strict
        // comparison. Ten minutes with `most` 8 rejects 1 min (10 steps) and takes 2 min (5
        // steps).
        if (span / step < most) {
            return step;
        }
    }
    // Beyond the table the step is a whole number of days: ten days with `most` 3 gives 10 / 3 + 1
    // = 4 days.
    return kSteps.back() * (span / kSteps.back() / most + 1);
}

void PaintTrendPlot(QPainter& painter, const TrendPlotLayout& layout,
                    const trend::TrendHistory& history, const TrendPlotRequest& request) {
    painter.save();
    painter.fillRect(layout.bounds, Qt::white);
    PaintTimeAxis(painter, layout);
    for (const UnitAxis& axis : layout.axes) {
        PaintValueAxis(painter, layout, axis);
    }
    painter.setClipRect(layout.plot.adjusted(0, 0, 1, 1));
    for (const PlottedSeries& series : layout.series) {
        PaintSeries(painter, layout, series);
    }
    // The legend is placed from the bounds rather than the plot, so the series' clip would cut it
    // off.
    painter.setClipping(false);
    PaintLegend(painter, layout);
    if (request.cursor) {
        PaintTrendCursor(painter, layout, history, *request.cursor);
    }
    painter.restore();
}

// Returns the layout so that the caller can map positions to times or draw a cursor later without
// laying out again.
TrendPlotLayout PaintTrendPlot(QPainter& painter, const QRect& bounds,
                               const trend::TrendHistory& history,
                               const TrendPlotRequest& request) {
    TrendPlotLayout layout = LayOutTrendPlot(history, request, bounds);
    PaintTrendPlot(painter, layout, history, request);
    return layout;
}

}  // namespace telvix::trendview
