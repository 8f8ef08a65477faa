#pragma once

#include <chrono>

namespace telvix::core {

// A clock that never goes back, for the wake-up pause and the times of reception events; tests
// substitute their own.
class MonotonicClock {
  public:
    virtual ~MonotonicClock() = default;

    // Time since an arbitrary fixed origin.
    virtual std::chrono::nanoseconds Now() = 0;
};

class SteadyClock final : public MonotonicClock {
  public:
    std::chrono::nanoseconds Now() override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
};

// For a front end that has no time to give, such as one decoding a file: always the origin.
class ZeroClock final : public MonotonicClock {
  public:
    std::chrono::nanoseconds Now() override { return std::chrono::nanoseconds::zero(); }
};

}  // namespace telvix::core
