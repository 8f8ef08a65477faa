#include "TrendPlotPainter.h"

#include <QFontMetrics>
#include <QLineF>
#include <QPainter>
#include <QPointF>
#include <QVector>
#include <array>
#include <chrono>
#include <cmath>

#include "SampleLookup.h"

namespace telvix {

namespace {

using namespace std::chrono_literals;

const QColor kGrid(0xe4, 0xe4, 0xe4);
const QColor kAxis(0x60, 0x60, 0x60);

QString FormatValue(double value) {
    return std::isnan(value) ? QStringLiteral("—") : QString::number(value, 'g', 10);
}

void PaintTimeAxis(QPainter& painter, const TrendPlotLayout& layout) {
    const QRect& plot = layout.plot;
    const int most = std::max(2, plot.width() / 110);
    const EventTime step = TimeStep(layout.to - layout.from, most);
    const EventTime sinceOrigin = layout.from - layout.origin;
    // The first tick at a whole step since the origin.
    EventTime tick =
        layout.origin + step * ((sinceOrigin.count() + step.count() - 1) / step.count());
    if (sinceOrigin.count() < 0) {
        tick = layout.origin + step * (sinceOrigin.count() / step.count());
    }
    const bool fine = step < 1s;
    for (; tick <= layout.to; tick += step) {
        const double x = layout.XAt(tick);
        painter.setPen(kGrid);
        painter.drawLine(QLineF(x, plot.top(), x, plot.bottom()));
        painter.setPen(kAxis);
        painter.drawLine(QLineF(x, plot.bottom(), x, plot.bottom() + 4));
        const QString label = FormatElapsed(tick - layout.origin, fine);
        const int width = painter.fontMetrics().horizontalAdvance(label);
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
    for (double value : ValueTicks(axis.low, axis.high, most)) {
        const double y = axis.ToY(value, plot);
        const double outward = axis.left ? -4 : 4;
        painter.drawLine(QLineF(axis.x, y, axis.x + outward, y));
        const QString label = QString::number(value, 'g', 6);
        const int width = metrics.horizontalAdvance(label);
        const double x = axis.left ? axis.x - 6 - width : axis.x + 6;
        painter.drawText(QPointF(x, y + metrics.ascent() / 2.0 - 1), label);
    }
    const QString unit = QString::fromUtf8(axis.unit.data(), static_cast<int>(axis.unit.size()));
    const int width = metrics.horizontalAdvance(unit);
    const double x = axis.left ? axis.x - 4 - width : axis.x + 4;
    painter.drawText(QPointF(x, plot.top() - 3), unit);
}

// Each column as a vertical stroke from its lowest to its highest number, joined to the
// previous column unless a gap lies between; a lone sample becomes a dot.
void PaintSeries(QPainter& painter, const TrendPlotLayout& layout, const PlottedSeries& series) {
    const UnitAxis& axis = layout.axes[series.axis];
    const QRect& plot = layout.plot;
    QVector<QLineF> lines;
    QVector<QPointF> dots;
    lines.reserve(static_cast<int>(series.columns.size()) * 2);
    for (std::size_t i = 0; i < series.columns.size(); ++i) {
        const PlotColumn& column = series.columns[i];
        const double x = plot.left() + column.column + 0.5;
        const bool joinedNext =
            i + 1 < series.columns.size() && series.columns[i + 1].joinsPrevious;
        if (column.joinsPrevious) {
            const PlotColumn& previous = series.columns[i - 1];
            lines.append(QLineF(plot.left() + previous.column + 0.5, axis.ToY(previous.last, plot),
                                x, axis.ToY(column.first, plot)));
        }
        if (column.min != column.max) {
            lines.append(QLineF(x, axis.ToY(column.min, plot), x, axis.ToY(column.max, plot)));
        } else if (!column.joinsPrevious && !joinedNext) {
            dots.append(QPointF(x, axis.ToY(column.min, plot)));
        }
    }
    painter.setPen(QPen(series.color, 1.5));
    painter.drawLines(lines);
    painter.setPen(QPen(series.color, 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawPoints(dots);
}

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
        const std::string_view label = Info(layout.series[i].series).label;
        painter.drawText(QPoint(x + 20, y + metrics.ascent()),
                         QString::fromUtf8(label.data(), static_cast<int>(label.size())));
    }
}

void PaintCursor(QPainter& painter, const TrendPlotLayout& layout, const TrendHistory& history,
                 EventTime cursor) {
    const QRect& plot = layout.plot;
    const double x = layout.XAt(cursor);
    if (x < plot.left() || x > plot.right()) {
        return;
    }
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawLine(QLineF(x, plot.top(), x, plot.bottom()));

    QStringList lines{FormatElapsed(cursor - layout.origin, true)};
    for (const PlottedSeries& series : layout.series) {
        const std::optional<TrendSample> sample =
            NearestSample(history.Series(series.series), cursor);
        const std::string_view label = Info(series.series).label;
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

}  // namespace

std::vector<double> ValueTicks(double low, double high, int most) {
    std::vector<double> ticks;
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
    for (double value = std::ceil(low / step) * step; value <= high; value += step) {
        ticks.push_back(std::abs(value) < step * 1e-9 ? 0 : value);
    }
    return ticks;
}

EventTime TimeStep(EventTime span, int most) {
    static constexpr std::array<EventTime, 21> kSteps{100ms, 200ms, 500ms, 1s,   2s,   5s,    10s,
                                                      15s,   30s,   1min,  2min, 5min, 10min, 15min,
                                                      30min, 1h,    2h,    3h,   6h,   12h,   24h};
    for (EventTime step : kSteps) {
        if (span / step < most) {
            return step;
        }
    }
    return kSteps.back() * (span / kSteps.back() / most + 1);
}

void PaintTrendPlot(QPainter& painter, const TrendPlotLayout& layout, const TrendHistory& history,
                    const TrendPlotSpec& spec) {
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
    painter.setClipping(false);
    PaintLegend(painter, layout);
    if (spec.cursor) {
        PaintCursor(painter, layout, history, *spec.cursor);
    }
    painter.restore();
}

TrendPlotLayout PaintTrendPlot(QPainter& painter, const QRect& bounds, const TrendHistory& history,
                               const TrendPlotSpec& spec) {
    TrendPlotLayout layout = LayOutTrendPlot(history, spec, bounds);
    PaintTrendPlot(painter, layout, history, spec);
    return layout;
}

}  // namespace telvix
