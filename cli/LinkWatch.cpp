/*
 * Keeps the reconnector and the health check in step with the link, driven by its state changes
 * and by a repeating timer. Both paths end by choosing the timer's period again, since either may
 * start or end a wait.
 */
#include "cli/LinkWatch.h"

#include "cli/OwnerTimerIds.h"

namespace telvix::cli {

LinkWatch::LinkWatch(OwnerLoop& loop, LiveLink& link, serial::LinkMessageGate& gate,
                     core::LinkEventListener& events, core::MonotonicClock& clock, bool reconnect)
    : m_loop(loop),
      m_events(events),
      m_clock(clock),
      m_reconnector(link.Session(), gate, events, clock, m_ports),
      m_health(clock) {
    m_reconnector.SetEnabled(reconnect);
    m_health.SetConditionHandler([this](core::LinkCondition condition, const std::string& detail) {
        m_events.OnLinkEvent(
            core::LinkEvent{m_clock.Now(), condition, m_reconnector.DevicePath(), detail});
    });
    link.SetStateObserver([this](serial::LinkState state) { OnState(state); });
    ScheduleChecks();
}

LinkWatch::~LinkWatch() {
    // The timer's callback captures this object, so it must not fire after destruction.
    m_loop.Timers().Stop(kLinkCheckTimer);
}

void LinkWatch::Started(const std::string& portName) {
    m_reconnector.Started(portName);
}

void LinkWatch::OnState(serial::LinkState state) {
    // The reconnector goes first because the health check is then told whether a wait is on.
    m_reconnector.OnLinkStateChanged(state);
    m_health.OnLinkStateChanged(state);
    m_health.SetWaiting(m_reconnector.Waiting());
    if (state == serial::LinkState::Connected && m_onConnected) {
        m_onConnected();
    }
    ScheduleChecks();
}

void LinkWatch::OnCheck() {
    if (m_reconnector.Waiting()) {
        m_reconnector.Retry();
    }
    m_health.Check();
    ScheduleChecks();
}

void LinkWatch::ScheduleChecks() {
    const std::chrono::milliseconds period =
        m_reconnector.Waiting() ? kCheckPeriod : kQuietCheckPeriod;
    // Restarting only on a change keeps repeated calls from postponing the next check. The period
    // starts at 0, so the constructor's call does start the timer.
    if (period != m_checkPeriod) {
        m_checkPeriod = period;
        m_loop.Timers().Start(kLinkCheckTimer, period, OwnerLoop::Clock::now(),
                              [this](int) { OnCheck(); });
    }
}

}  // namespace telvix::cli
