#pragma once

#include <cstdint>
#include <string_view>

#include "display/Colors.h"

namespace telvix {

// The worker's transmit queue as commands see it. Bytes are written to the port in queue order.
class LinkQueue {
  public:
    virtual ~LinkQueue() = default;

    // Whether the worker serves an open port; nothing may be queued otherwise.
    virtual bool IsRunning() const = 0;
    virtual void QueueByte(std::uint8_t byte) = 0;
};

// The transmit log pane; texts are appended at its end.
class TransmitLog {
  public:
    virtual ~TransmitLog() = default;

    virtual void Append(std::string_view text) = 0;
    // Appends text in insertColor and leaves afterColor for whatever is appended next.
    virtual void AppendColored(std::string_view text, Color insertColor, Color afterColor) = 0;
};

}  // namespace telvix
