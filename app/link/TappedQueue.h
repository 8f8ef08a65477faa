#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>

#include "core/protocol/MonotonicClock.h"
#include "serial/link/TransmitQueue.h"

namespace telvix::app {

// A transmit queue that tells an observer of every byte it passes on to the link (a session
// recording notes them as sent), with the link clock's time.
class TappedQueue : public serial::TransmitQueue {
  public:
    using Tap = std::function<void(std::span<const std::uint8_t>, std::chrono::nanoseconds)>;

    TappedQueue(serial::TransmitQueue& link, core::MonotonicClock& clock)
        : m_link(link), m_clock(clock) {}

    void SetTap(Tap tap) { m_tap = std::move(tap); }

    bool IsRunning() const override { return m_link.IsRunning(); }
    bool Drained() const override { return m_link.Drained(); }
    void QueueByte(std::uint8_t byte) override {
        m_link.QueueByte(byte);
        if (m_tap) {
            m_tap(std::span<const std::uint8_t>(&byte, 1), m_clock.Now());
        }
    }

  private:
    serial::TransmitQueue& m_link;
    core::MonotonicClock& m_clock;
    Tap m_tap;
};

}  // namespace telvix::app
