/*
 * Shows series of a history over a time range that either follows the latest event or is held
 * where the user put it. Zooming, panning and showing the whole history all end in SetRange, which
 * stops following; SetFollowLive(true) resumes it. Changes to the series or range mark the cached
 * frame stale through Redraw, while a cursor move only repaints over that frame. Refresh is the
 * call that brings new history data into the plot.
 */
#include "app/trends/TrendPlotWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <chrono>
#include <cmath>

#include "trendview/TrendPlotPainter.h"

namespace telvix::app {

namespace {

using namespace std::chrono_literals;

// The range a following plot shows at first: the last few minutes.
constexpr core::EventTime kDefaultLiveSpan = 5min;
// The narrowest range a zoom goes to.
constexpr core::EventTime kShortestSpan = 100ms;

}  // namespace

TrendPlotWidget::TrendPlotWidget(const trend::TrendHistory& history, QWidget* parent)
    : QWidget(parent), m_history(history), m_liveSpan(kDefaultLiveSpan) {
    // Moves must arrive without a pressed button too, as the cursor follows the pointer.
    setMouseTracking(true);
    setMinimumSize(480, 280);
    // Qt then does not clear the background first; this holds because paintEvent covers the whole
    // widget with the frame image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    Follow();
}

void TrendPlotWidget::SetSeries(std::vector<trend::TrendSeries> series) {
    m_series = std::move(series);
    Redraw();
}

void TrendPlotWidget::SetFollowLive(bool follow) {
    if (follow == m_followLive) {
        return;
    }
    m_followLive = follow;
    if (follow) {
        // Following keeps the width on show: after zooming to 30 s, the plot follows with the last
        // 30 s and not the default span.
        m_liveSpan = std::max(m_to - m_from, kShortestSpan);
        Follow();
    }
    emit FollowLiveChanged(follow);
    Redraw();
}

void TrendPlotWidget::SetRange(core::EventTime from, core::EventTime to) {
    Hold();
    m_from = from;
    // Also catches an end before the start: from 10 s to 4 s becomes 10 s to 10.1 s, so the range
    // is never empty or reversed.
    m_to = std::max(to, from + kShortestSpan);
    Redraw();
}

// With an empty history both ends are zero, and SetRange widens that to the shortest span.
void TrendPlotWidget::ShowWholeHistory() {
    const core::EventTime earliest = m_history.Earliest().value_or(core::EventTime{});
    const core::EventTime latest = m_history.Latest().value_or(earliest);
    SetRange(earliest, latest);
}

// Not clamped: an x left or right of the plot area gives a time outside the range. The width is
// taken as at least 1 to avoid dividing by zero.
core::EventTime TrendPlotWidget::TimeAtX(double x) const {
    const QRect plot = trendview::PlotArea(Request(), rect());
    const double share = (x - plot.left()) / std::max(plot.width(), 1);
    return m_from + core::EventTime(static_cast<std::int64_t>(
                        share * static_cast<double>((m_to - m_from).count())));
}

// Keeps the time under x in place by giving it the same share of the new span. With 0 to 100 s
// shown, x at 25 s and factor 0.8, the span is 80 s, the share 0.25, and the range becomes 5 s to
// 85 s.
void TrendPlotWidget::ZoomAt(double x, double factor) {
    const core::EventTime anchor = TimeAtX(x);
    const double span = static_cast<double>((m_to - m_from).count()) * factor;
    const double share = static_cast<double>((anchor - m_from).count()) /
                         static_cast<double>(std::max<std::int64_t>((m_to - m_from).count(), 1));
    const auto from = anchor - core::EventTime(static_cast<std::int64_t>(span * share));
    SetRange(from,
             from + std::max(core::EventTime(static_cast<std::int64_t>(span)), kShortestSpan));
}

// Positive pixels move to later times: with 100 s across 500 pixels, 50 pixels shift both ends by
// 10 s.
void TrendPlotWidget::PanBy(double pixels) {
    const double perPixel = static_cast<double>((m_to - m_from).count()) /
                            std::max(trendview::PlotArea(Request(), rect()).width(), 1);
    const core::EventTime shift(static_cast<std::int64_t>(pixels * perPixel));
    SetRange(m_from + shift, m_to + shift);
}

void TrendPlotWidget::SetCursorTime(std::optional<core::EventTime> time) {
    m_cursor = time;
    update();
}

trendview::TrendPlotRequest TrendPlotWidget::Request() const {
    return {m_series, m_from, m_to, m_cursor};
}

trendview::TrendPlotLayout TrendPlotWidget::Layout() const {
    return trendview::LayOutTrendPlot(m_history, Request(), rect());
}

void TrendPlotWidget::Refresh() {
    if (m_followLive) {
        Follow();
    }
    Redraw();
}

void TrendPlotWidget::Follow() {
    // Without events the range ends at the history's origin, or at zero if there is none either;
    // its start then lies before that.
    m_to = m_history.Latest().value_or(m_history.Origin().value_or(core::EventTime{}));
    m_from = m_to - m_liveSpan;
}

void TrendPlotWidget::Hold() {
    if (m_followLive) {
        // Cleared before the signal, so a listener that answers with SetFollowLive(false) returns
        // at once and emits nothing further.
        m_followLive = false;
        emit FollowLiveChanged(false);
    }
}

void TrendPlotWidget::Redraw() {
    m_frameStale = true;
    update();
}

// The plot is drawn into an image of its own, where the series' pixels are written directly,
// and the cursor over it.
void TrendPlotWidget::paintEvent(QPaintEvent*) {
    if (m_frame.size() != size()) {
        m_frame = QImage(size(), QImage::Format_RGB32);
        m_frameStale = true;
    }
    if (m_frameStale) {
        QPainter framePainter(&m_frame);
        trendview::TrendPlotRequest request = Request();
        // The cached frame must hold no cursor, otherwise the old line would stay visible when the
        // cursor moves without a redraw.
        request.cursor.reset();
        m_frameLayout = trendview::PaintTrendPlot(framePainter, m_frame.rect(), m_history, request);
        m_frameStale = false;
    }
    QPainter painter(this);
    painter.drawImage(0, 0, m_frame);
    if (m_cursor) {
        // Uses the layout the frame was painted with, so the cursor lines up with the pixels
        // beneath it.
        trendview::PaintTrendCursor(painter, m_frameLayout, m_history, *m_cursor);
    }
}

void TrendPlotWidget::resizeEvent(QResizeEvent*) {
    m_frameStale = true;
}

void TrendPlotWidget::wheelEvent(QWheelEvent* event) {
    // A usual wheel notch is 120 units. One notch up narrows the range to 0.8 of its span, one
    // down widens it to 1.25.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0) {
        ZoomAt(event->position().x(), std::pow(0.8, steps));
    }
    event->accept();
}

void TrendPlotWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_dragX = event->position().x();
    }
}

void TrendPlotWidget::mouseMoveEvent(QMouseEvent* event) {
    const double x = event->position().x();
    if (m_dragX && (event->buttons() & Qt::LeftButton)) {
        // Dragging to the right brings earlier times into view.
        PanBy(*m_dragX - x);
        // The range has already moved by this step; measuring the next one from the press position
        // would count it twice.
        m_dragX = x;
    }
    // Read after the pan, so that the cursor's time comes from the range now shown. Outside the
    // plot area the cursor is removed.
    SetCursorTime(trendview::PlotArea(Request(), rect()).contains(event->position().toPoint())
                      ? std::optional<core::EventTime>(TimeAtX(x))
                      : std::nullopt);
}

void TrendPlotWidget::mouseReleaseEvent(QMouseEvent*) {
    m_dragX.reset();
}

void TrendPlotWidget::leaveEvent(QEvent*) {
    SetCursorTime(std::nullopt);
}

}  // namespace telvix::app
