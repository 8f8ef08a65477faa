#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "replay/TimerWheel.h"
#include "serial/owner/EventQueue.h"

namespace telvix::cli {

// The command-line tool's event loop on its main thread: the closures other threads post (the
// serial worker's notifications, a stop signal) and the display's timers, run in one thread.
class OwnerLoop {
  public:
    using Clock = replay::TimerWheel::Clock;

    serial::EventQueue& Queue() { return m_queue; }
    replay::TimerWheel& Timers() { return m_timers; }

    // Runs posted closures and due timers until `done` holds (checked after each) or the
    // deadline passes; nothing for no deadline. Returns whether `done` held.
    bool RunUntil(const std::function<bool()>& done,
                  std::optional<Clock::time_point> deadline = std::nullopt);
    // Runs for the given time, or until `done` holds.
    bool RunFor(std::chrono::milliseconds duration, const std::function<bool()>& done);

    // Runs `callback` once, from the loop, when `delay` (rounded up to whole milliseconds) has
    // passed.
    void Defer(std::chrono::nanoseconds delay, std::function<void()> callback);

  private:
    std::chrono::milliseconds WaitBefore(Clock::time_point now,
                                         std::optional<Clock::time_point> deadline) const;

    serial::EventQueue m_queue;
    replay::TimerWheel m_timers;
    // Deferred callbacks are one-shot timers with identifiers of their own, counting down from
    // here, clear of the display's (positive) and the commands' (small negative) ones.
    int m_nextDeferredId = -1000;
};

}  // namespace telvix::cli
