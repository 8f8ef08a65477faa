#pragma once

#include <functional>
#include <utility>

#include "core/display/MemoryDisplay.h"
#include "replay/TimerWheel.h"

namespace telvix::replay {

// The in-memory display whose timers really run: they live on the owner loop's TimerWheel and
// fire through the timer handler (the monitor's OnTimer) on the owner's thread.
class TimedDisplay : public core::MemoryDisplay {
  public:
    using NowSource = std::function<TimerWheel::Clock::time_point()>;

    // `now` tells when a timer starts: the real clock when live, a recording's time on replay.
    explicit TimedDisplay(TimerWheel& timers, NowSource now = TimerWheel::Clock::now);

    // Set once the monitor that owns the timers exists; nothing runs a timer before.
    void SetTimerHandler(std::function<void(int timerId)> onTimer) {
        m_onTimer = std::move(onTimer);
    }

    void StartTimer(int timerId, int periodMs) override;
    void StopTimer(int timerId) override;

  private:
    TimerWheel& m_timers;
    NowSource m_now;
    std::function<void(int)> m_onTimer;
};

}  // namespace telvix::replay
