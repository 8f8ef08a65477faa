#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>

namespace telvix::replay {

// Periodic timers by identifier, as a window's timers behave: each fires every period until
// stopped, starting one that runs restarts its period, and a timer that fell behind fires once,
// not once for every period it missed. Times come from the caller, so the rules run the same
// under a test's clock.
class TimerWheel {
  public:
    using Clock = std::chrono::steady_clock;
    using Callback = std::function<void(int timerId)>;

    void Start(int timerId, std::chrono::milliseconds period, Clock::time_point now,
               Callback callback);
    void Stop(int timerId);
    bool Running(int timerId) const { return m_timers.contains(timerId); }

    // When the earliest timer is due; nothing when none runs.
    std::optional<Clock::time_point> NextDue() const;
    // Fires every timer due at `now` once, in due order; its next period counts from `now`.
    // Callbacks may start and stop timers. Returns how many fired.
    std::size_t FireDue(Clock::time_point now);

  private:
    struct Timer {
        std::chrono::milliseconds period;
        Clock::time_point due;
        Callback callback;
    };

    std::map<int, Timer> m_timers;
};

}  // namespace telvix::replay
