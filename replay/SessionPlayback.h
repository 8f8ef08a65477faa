#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "core/TelemetryMonitor.h"
#include "replay/RxLogTail.h"
#include "replay/TimedDisplay.h"
#include "replay/TimerWheel.h"
#include "session/ChunkClock.h"
#include "session/SessionFormat.h"

namespace telvix::replay {

// Decodes a session's received chunks through the same reception and display logic as the
// live monitor, on the session's own time line: each event is stamped with its chunk's
// wall-clock time, and the display's timers (the pulse LEDs) run on the recorded times, so the
// events come out as the monitor printed them while recording — as fast as the core decodes.
class SessionPlayback {
  public:
    SessionPlayback();
    ~SessionPlayback();
    SessionPlayback(const SessionPlayback&) = delete;
    SessionPlayback& operator=(const SessionPlayback&) = delete;

    void SetListener(core::TelemetryListener& listener);
    void ClearListener();
    // Keeps the newest `maxLines` lines of the receive log (RecentRxLog); without it the log is
    // dropped after every chunk, as the events carry all that is printed.
    void KeepRxLog(std::size_t maxLines);

    // One chunk, in time order; sent chunks only move the time on.
    void Play(const session::Chunk& chunk);
    // Takes on the state of an earlier moment (an event's snapshot); see
    // TelemetryMonitor::RestoreState.
    void RestoreState(const core::TelemetrySnapshot& state) { m_monitor.RestoreState(state); }
    // Moves the time on to `mono` (a session time), firing the timers due until then.
    void AdvanceTo(std::chrono::nanoseconds mono);

    const core::MemoryDisplay& Display() const { return m_display; }
    const core::TelemetryMonitor& Monitor() const { return m_monitor; }
    // The newest lines of the receive log; empty unless KeepRxLog was called.
    std::string_view RecentRxLog() const;

  private:
    TimerWheel m_timers;
    TimerWheel::Clock::time_point m_now{};
    TimedDisplay m_display;
    core::TelemetryMonitor m_monitor;
    session::ChunkClock m_clock;
    std::optional<RxLogTail> m_rxLog;
};

}  // namespace telvix::replay
