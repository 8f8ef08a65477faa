#include "app/shell/LinkStatusView.h"

#include "app/link/SerialLink.h"

namespace telvix::app {

LinkStatusView::LinkStatusView(SerialLink& link, QLabel& label) : m_link(link), m_label(label) {
    m_timer.setInterval(kRefreshMs);
    connect(&m_timer, &QTimer::timeout, this, &LinkStatusView::Refresh);
    Refresh();
}

void LinkStatusView::OnFrame(const core::FrameEvent& /*event*/) {
    RefreshIfDue();
}

void LinkStatusView::OnCrcError(const core::CrcErrorEvent& /*event*/) {
    RefreshIfDue();
}

void LinkStatusView::OnReply(const core::ReplyEvent& /*event*/) {
    RefreshIfDue();
}

void LinkStatusView::RefreshIfDue() {
    if (m_sinceRefresh.hasExpired(kRefreshMs)) {
        Refresh();
    }
}

// Restarting the timer here keeps it from firing while receptions refresh the status.
void LinkStatusView::Refresh() {
    m_timer.start();
    m_sinceRefresh.start();
    const serial::HealthFigures figures = m_link.Health().Figures();
    // Only the age of a frame that came changes faster than once a second.
    const bool ageing = figures.state == serial::HealthState::Receiving && figures.lastFrameAge;
    m_timer.setInterval(ageing ? kRefreshMs : kQuietRefreshMs);
    const bool warning = figures.state == serial::HealthState::NoFrame ||
                         figures.state == serial::HealthState::Waiting;
    if (warning != m_warning) {
        m_warning = warning;
        m_label.setStyleSheet(warning ? QStringLiteral("color: #b35900; font-weight: bold;")
                                      : QString());
    }
    m_label.setText(QString::fromStdString(serial::HealthSummary(figures)));
}

}  // namespace telvix::app
