/*
 * Adds running timers to the in-memory display by passing each start and stop to the base class
 * and then to a TimerWheel.
 */
#include "TimedDisplay.h"

namespace telvix::cli {

TimedDisplay::TimedDisplay(TimerWheel& timers) : m_timers(timers) {}

void TimedDisplay::StartTimer(int timerId, int periodMs) {
    MemoryDisplay::StartTimer(timerId, periodMs);
    m_timers.Start(timerId, std::chrono::milliseconds(periodMs), TimerWheel::Clock::now(),
                   [this](int id) {
                       // The handler is looked up when the timer fires, so one set after the start
                       // is still called.
                       if (m_onTimer) {
                           m_onTimer(id);
                       }
                   });
}

void TimedDisplay::StopTimer(int timerId) {
    MemoryDisplay::StopTimer(timerId);
    m_timers.Stop(timerId);
}

}  // namespace telvix::cli
