/*
 * Keeps one due time per timer id and has no clock or thread of its own. The owner asks NextDue
 * when to wake and passes the time reached to FireDue.
 */
#include "replay/TimerWheel.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace telvix::replay {

void TimerWheel::Start(int timerId, std::chrono::milliseconds period, Clock::time_point now,
                       Callback callback) {
    m_timers[timerId] = Timer{period, now + period, std::move(callback)};
}

void TimerWheel::Stop(int timerId) {
    m_timers.erase(timerId);
}

std::optional<TimerWheel::Clock::time_point> TimerWheel::NextDue() const {
    std::optional<Clock::time_point> next;
    for (const auto& [id, timer] : m_timers) {
        if (!next || timer.due < *next) {
            next = timer.due;
        }
    }
    return next;
}

std::size_t TimerWheel::FireDue(Clock::time_point now) {
    // Collected first, because callbacks may change m_timers while the due ones are being fired.
    std::vector<std::pair<Clock::time_point, int>> due;
    for (const auto& [id, timer] : m_timers) {
        if (timer.due <= now) {
            due.emplace_back(timer.due, id);
        }
    }
    // Timers due at the same moment fire in order of their ids.
    std::sort(due.begin(), due.end());
    std::size_t fired = 0;
    for (const auto& [when, id] : due) {
        // An earlier callback may have stopped or restarted this one.
        const auto found = m_timers.find(id);
        if (found == m_timers.end() || found->second.due > now) {
            continue;
        }
        // Moved on before the callback runs, so a Start or Stop made inside it has the last word.
        // A 100 ms timer due at 100 but fired at 350 is next due at 450.
        found->second.due = now + found->second.period;
        // A copy: the callback may stop its own timer and so destroy the stored one.
        const Callback callback = found->second.callback;
        callback(id);
        ++fired;
    }
    return fired;
}

}  // namespace telvix::replay
