/*
 * Forwards each timer start and stop to both the base display and the wheel, so that the two
 * agree.
 */
#include "replay/TimedDisplay.h"

#include <utility>

namespace telvix::replay {

TimedDisplay::TimedDisplay(TimerWheel& timers, NowSource now)
    : m_timers(timers), m_now(std::move(now)) {}

void TimedDisplay::StartTimer(int timerId, int periodMs) {
    core::MemoryDisplay::StartTimer(timerId, periodMs);
    m_timers.Start(timerId, std::chrono::milliseconds(periodMs), m_now(), [this](int id) {
        // Read at firing time, so a handler set after the start still applies.
        if (m_onTimer) {
            m_onTimer(id);
        }
    });
}

void TimedDisplay::StopTimer(int timerId) {
    core::MemoryDisplay::StopTimer(timerId);
    m_timers.Stop(timerId);
}

}  // namespace telvix::replay
