#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace telvix {

// Where frame reception hands what it cannot finish on its own: decoding an accepted frame and
// counting a rejected one both belong to the display state.
class ReceptionSink {
  public:
    virtual ~ReceptionSink() = default;

    // An accepted frame: every stored byte from its "S" on, followed by CR LF NUL.
    virtual void DecodeTelemetry(std::span<const std::uint8_t> storedFrame) = 0;
    // A frame whose CRC did not match.
    virtual void CountCrcError() = 0;
};

// Optional listener told after each completed reception event, once all its effects on the
// display are done. Tools that report events (the command-line decoder) use it; the window
// does not need it.
class ReceptionObserver {
  public:
    virtual ~ReceptionObserver() = default;

    // frameText: the frame from its "S" up to the first NUL, without the appended CR LF.
    virtual void OnFrameAccepted(std::string_view frameText) = 0;
    virtual void OnFrameRejected() = 0;
    // logText: exactly what the receive log gained for the reply.
    virtual void OnReply(std::string_view logText) = 0;
};

}  // namespace telvix
