#include "SessionPlayback.h"

#include <map>

namespace telvix::cli {

SessionPlayback::SessionPlayback()
    : m_display(m_timers, [this] { return m_now; }), m_monitor(m_display) {
    m_display.SetTimerHandler([this](int timerId) { m_monitor.OnTimer(timerId); });
    m_monitor.ResetDisplay();
    m_monitor.ResetReceivePosition();
}

SessionPlayback::~SessionPlayback() {
    m_monitor.ClearListener();
}

void SessionPlayback::SetListener(TelemetryListener& listener) {
    m_monitor.SetListener(listener, m_clock);
}

void SessionPlayback::Play(const session::Chunk& chunk) {
    AdvanceTo(chunk.mono);
    if (chunk.direction != session::Direction::Received) {
        return;
    }
    m_clock.Set(chunk);
    for (const std::uint8_t byte : chunk.bytes) {
        m_monitor.OnByteReceived(byte);
    }
    // The events carry all that is printed; the log and repaint records would only grow.
    m_display.ClearRxLog();
    m_display.ClearInvalidations();
}

// Every timer fires at its own due time, as the live loop fired it, not once late.
void SessionPlayback::AdvanceTo(std::chrono::nanoseconds mono) {
    const TimerWheel::Clock::time_point target{
        std::chrono::duration_cast<TimerWheel::Clock::duration>(mono)};
    for (std::optional<TimerWheel::Clock::time_point> due = m_timers.NextDue();
         due && *due <= target; due = m_timers.NextDue()) {
        m_now = *due;
        m_timers.FireDue(m_now);
    }
    m_now = target;
}

}  // namespace telvix::cli
