#pragma once

#include <chrono>

namespace telvix {

// A clock that never goes back, for the wake-up pause; tests substitute their own.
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

}  // namespace telvix
