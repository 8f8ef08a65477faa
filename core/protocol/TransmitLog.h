#pragma once

#include <string_view>

#include "core/display/Colors.h"

namespace telvix::core {

// The transmit log pane; texts are appended at its end.
class TransmitLog {
  public:
    virtual ~TransmitLog() = default;

    virtual void Append(std::string_view text) = 0;
    // Appends text in insertColor and leaves afterColor for whatever is appended next.
    virtual void AppendColored(std::string_view text, Color insertColor, Color afterColor) = 0;
};

}  // namespace telvix::core
