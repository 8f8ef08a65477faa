/*
 * Drives the monitor from recorded chunks on a simulated clock. Each chunk first moves m_now
 * forward, firing the timers that fall due on the way, and only then are its received bytes
 * decoded. The display reads m_now when it starts a timer, so timers and data share one time line.
 */
#include "replay/SessionPlayback.h"

namespace telvix::replay {

SessionPlayback::SessionPlayback()
    : m_display(m_timers, [this] { return m_now; }), m_monitor(m_display) {
    m_display.SetTimerHandler([this](int timerId) { m_monitor.OnTimer(timerId); });
    m_monitor.ResetDisplay();
    m_monitor.ResetReceivePosition();
}

SessionPlayback::~SessionPlayback() {
    m_monitor.ClearListener();
}

void SessionPlayback::SetListener(core::TelemetryListener& listener) {
    m_monitor.SetListener(listener, m_clock);
}

void SessionPlayback::ClearListener() {
    m_monitor.ClearListener();
}

void SessionPlayback::KeepRxLog(std::size_t maxLines) {
    m_rxLog.emplace(maxLines);
    // Takes over what the display has logged so far, since Play clears that log. Calling this
    // again replaces the tail and drops the lines it held.
    m_rxLog->Append(m_display.RxLog());
}

std::string_view SessionPlayback::RecentRxLog() const {
    return m_rxLog ? m_rxLog->Text() : std::string_view();
}

void SessionPlayback::Play(const session::Chunk& chunk) {
    AdvanceTo(chunk.mono);
    if (chunk.direction != session::Direction::Received) {
        return;
    }
    // Must precede the decoding: the listener's events take their time from m_clock.
    m_clock.Set(chunk);
    for (const std::uint8_t byte : chunk.bytes) {
        m_monitor.OnByteReceived(byte);
    }
    // The display's own log and repaint records would only grow.
    if (m_rxLog) {
        m_rxLog->Append(m_display.RxLog());
    }
    m_display.ClearRxLog();
    m_display.ClearInvalidations();
}

// Every timer fires at its own due time, as the live loop fired it, not once late.
void SessionPlayback::AdvanceTo(std::chrono::nanoseconds mono) {
    const TimerWheel::Clock::time_point target{
        std::chrono::duration_cast<TimerWheel::Clock::duration>(mono)};
    if (target < m_now) {
        return;  // time never runs backwards
    }
    for (std::optional<TimerWheel::Clock::time_point> due = m_timers.NextDue();
         due && *due <= target; due = m_timers.NextDue()) {
        // Set before firing, so that timers started by a callback count from the due time. With a
        // 100 ms period and a target 250 ms ahead, the timer fires at 100 and 200 and is next due
        // at 300. Periods must be positive, or this loop would not end.
        m_now = *due;
        m_timers.FireDue(m_now);
    }
    m_now = target;
}

}  // namespace telvix::replay
