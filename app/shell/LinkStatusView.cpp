/*
 * Passes reception events to the followed health and writes its summary into the label. An event
 * repaints only once the refresh period is over; otherwise the timer does. Both ways end in
 * Refresh, which restarts the timer and the elapsed clock together.
 */
#include "app/shell/LinkStatusView.h"

#include "app/link/SerialLink.h"

namespace telvix::app {

LinkStatusView::LinkStatusView(serial::LinkHealth& health, QLabel& label)
    : m_health(&health), m_label(label) {
    m_timer.setInterval(kRefreshMs);
    connect(&m_timer, &QTimer::timeout, this, &LinkStatusView::Refresh);
    // Also starts the timer and the elapsed clock that RefreshIfDue reads.
    Refresh();
}

void LinkStatusView::Follow(serial::LinkHealth& health) {
    m_health = &health;
    Refresh();
}

void LinkStatusView::SetShown(bool shown) {
    m_label.setVisible(shown);
}

void LinkStatusView::OnFrame(const core::FrameEvent& event) {
    m_health->OnFrame(event);
    RefreshIfDue();
}

void LinkStatusView::OnCrcError(const core::CrcErrorEvent& event) {
    m_health->OnCrcError(event);
    RefreshIfDue();
}

void LinkStatusView::OnReply(const core::ReplyEvent& event) {
    m_health->OnReply(event);
    RefreshIfDue();
}

void LinkStatusView::RefreshIfDue() {
    // With a frame every 100 ms, those at 100 and 200 ms only update the health, and the one at
    // 300 ms repaints.
    if (m_sinceRefresh.hasExpired(kRefreshMs)) {
        Refresh();
    }
}

// Restarting the timer here keeps it from firing while receptions refresh the status.
void LinkStatusView::Refresh() {
    m_timer.start();
    m_sinceRefresh.start();
    const serial::HealthFigures figures = m_health->Figures();
    // Only the age of a frame that came changes faster than once a second.
    const bool ageing = figures.state == serial::HealthState::Receiving && figures.lastFrameAge;
    m_timer.setInterval(ageing ? kRefreshMs : kQuietRefreshMs);
    const bool warning = figures.state == serial::HealthState::NoFrame ||
                         figures.state == serial::HealthState::Waiting;
    // Setting a style sheet makes Qt restyle the label, so it is done only when the warning state
    // changes.
    if (warning != m_warning) {
        m_warning = warning;
        m_label.setStyleSheet(warning ? QStringLiteral("color: #b35900; font-weight: bold;")
                                      : QString());
    }
    m_label.setText(QString::fromStdString(serial::HealthSummary(figures)));
}

}  // namespace telvix::app
