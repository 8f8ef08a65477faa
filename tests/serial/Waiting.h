#pragma once

#include <chrono>
#include <thread>

namespace telvix::test {

// Waits until `condition` holds; false when it still does not after `timeout`, which only
// guards against a hang.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

}  // namespace telvix::test
