#include "cli/OwnerLoop.h"

#include <algorithm>
#include <utility>

namespace telvix::cli {

namespace {

// With nothing else to wake for, the loop still looks at `done` this often: a condition that
// no closure changes (a flag of another thread) is then seen without a post.
constexpr std::chrono::milliseconds kLongestWait{200};

}  // namespace

bool OwnerLoop::RunUntil(const std::function<bool()>& done,
                         std::optional<Clock::time_point> deadline) {
    for (;;) {
        m_timers.FireDue(Clock::now());
        if (done()) {
            return true;
        }
        const Clock::time_point now = Clock::now();
        if (deadline && now >= *deadline) {
            return false;
        }
        m_queue.RunOne(WaitBefore(now, deadline));
    }
}

bool OwnerLoop::RunFor(std::chrono::milliseconds duration, const std::function<bool()>& done) {
    return RunUntil(done, Clock::now() + duration);
}

void OwnerLoop::Defer(std::chrono::nanoseconds delay, std::function<void()> callback) {
    const auto period =
        std::max(std::chrono::milliseconds(1), std::chrono::ceil<std::chrono::milliseconds>(delay));
    m_timers.Start(m_nextDeferredId--, period, Clock::now(),
                   [this, callback = std::move(callback)](int timerId) {
                       m_timers.Stop(timerId);
                       callback();
                   });
}

std::chrono::milliseconds OwnerLoop::WaitBefore(Clock::time_point now,
                                                std::optional<Clock::time_point> deadline) const {
    Clock::time_point wake = now + kLongestWait;
    if (deadline) {
        wake = std::min(wake, *deadline);
    }
    if (const auto due = m_timers.NextDue()) {
        wake = std::min(wake, *due);
    }
    // Rounded up: waking a little early would only spin until the time has come.
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::ceil<std::chrono::milliseconds>(wake - now));
}

}  // namespace telvix::cli
