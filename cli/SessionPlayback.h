#pragma once

#include <chrono>
#include <functional>

#include "ChunkClock.h"
#include "SessionFormat.h"
#include "TelemetryMonitor.h"
#include "TimedDisplay.h"
#include "TimerWheel.h"

namespace telvix::cli {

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

    void SetListener(TelemetryListener& listener);
    // One chunk, in time order; sent chunks only move the time on.
    void Play(const session::Chunk& chunk);

    const MemoryDisplay& Display() const { return m_display; }

  private:
    void AdvanceTo(std::chrono::nanoseconds mono);

    TimerWheel m_timers;
    TimerWheel::Clock::time_point m_now{};
    TimedDisplay m_display;
    TelemetryMonitor m_monitor;
    session::ChunkClock m_clock;
};

}  // namespace telvix::cli
