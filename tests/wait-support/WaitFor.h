#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace telvix::test {

// Checks `condition` until it holds; false when it still does not after `timeout`, which only
// guards against a hang. Between two checks `pump` does the waiting: it runs what the condition
// depends on, such as an event loop's pending events (see EventLoopWait.h), and returns soon.
// Without a pump the thread sleeps a moment.
inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10),
                    const std::function<void()>& pump = {}) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        if (pump) {
            pump();
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    return true;
}

}  // namespace telvix::test
