#pragma once

#include <QImage>
#include <QWidget>
#include <optional>
#include <vector>

#include "trend/TrendHistory.h"
#include "trendview/TrendPlotLayout.h"
#include "trendview/TrendPlotRequest.h"

namespace telvix::app {

// The plot of the Trends window: the chosen series over a time range, following the newest
// samples or held where the user put it. The mouse wheel zooms around the pointer and dragging
// pans; both leave follow-live. The pointer's position is the cursor whose time and values
// the plot reads out.
class TrendPlotWidget : public QWidget {
    Q_OBJECT

  public:
    explicit TrendPlotWidget(const trend::TrendHistory& history, QWidget* parent = nullptr);

    void SetSeries(std::vector<trend::TrendSeries> series);
    const std::vector<trend::TrendSeries>& Series() const { return m_series; }

    bool FollowLive() const { return m_followLive; }
    void SetFollowLive(bool follow);
    // Shows the given range and stops following.
    void SetRange(core::EventTime from, core::EventTime to);
    // Shows everything the history holds and stops following.
    void ShowWholeHistory();
    // Zooms by `factor` (below 1: in) keeping the time under x in place; stops following.
    void ZoomAt(double x, double factor);
    // Moves the range by a number of pixels (positive: to later times); stops following.
    void PanBy(double pixels);
    void SetCursorTime(std::optional<core::EventTime> time);
    // The time at a horizontal position in the widget.
    core::EventTime TimeAtX(double x) const;

    core::EventTime From() const { return m_from; }
    core::EventTime To() const { return m_to; }
    // What the plot shows, cursor included.
    trendview::TrendPlotRequest Request() const;
    // The plot as the next paint draws it.
    trendview::TrendPlotLayout Layout() const;

    // The history has new samples: a following plot moves on to them.
    void Refresh();

  signals:
    void FollowLiveChanged(bool follow);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Follow();
    void Hold();
    // Something other than the cursor changed: the plot is drawn anew at the next paint.
    void Redraw();

    const trend::TrendHistory& m_history;
    std::vector<trend::TrendSeries> m_series;
    bool m_followLive = true;
    core::EventTime m_liveSpan;
    core::EventTime m_from{};
    core::EventTime m_to{};
    std::optional<core::EventTime> m_cursor;
    std::optional<double> m_dragX;
    // The plot without the cursor as last drawn, so that a moving cursor costs only itself.
    QImage m_frame;
    trendview::TrendPlotLayout m_frameLayout;
    bool m_frameStale = true;
};

}  // namespace telvix::app
