#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/protocol/CommandReply.h"

namespace telvix::core {

// Where frame reception hands what it cannot finish on its own: decoding an accepted frame,
// counting a rejected one and showing a reply's program number belong to the display state,
// and each completed event is reported from there.
class ReceptionSink {
  public:
    virtual ~ReceptionSink() = default;

    // An accepted frame: every stored byte from its "S" on, followed by CR LF NUL.
    virtual void DecodeTelemetry(std::span<const std::uint8_t> storedFrame) = 0;
    // The accepted frame once decoded and logged: from its "S" up to the first NUL, without the
    // appended CR LF.
    virtual void FrameAccepted(std::string_view frameText) = 0;
    // A frame whose CRC did not match.
    virtual void CountCrcError() = 0;
    // A complete reply, once logged.
    virtual void ReplyReceived(const CommandReply& reply) = 0;
};

}  // namespace telvix::core
