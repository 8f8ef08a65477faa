#pragma once

#include <cstdint>

namespace telvix::core {

// The worker's transmit queue as commands see it. Bytes are written to the port in queue order.
class LinkQueue {
  public:
    virtual ~LinkQueue() = default;

    // Whether the worker serves an open port; nothing may be queued otherwise.
    virtual bool IsRunning() const = 0;
    virtual void QueueByte(std::uint8_t byte) = 0;
};

}  // namespace telvix::core
