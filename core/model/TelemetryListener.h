#pragma once

#include "core/model/TelemetryEvents.h"

namespace telvix::core {

// Told of every completed reception event, once all its effects on the display are done. A
// listener must not call back into the monitor that tells it.
class TelemetryListener {
  public:
    virtual ~TelemetryListener() = default;

    virtual void OnFrame(const FrameEvent& event) = 0;
    virtual void OnCrcError(const CrcErrorEvent& event) = 0;
    virtual void OnReply(const ReplyEvent& event) = 0;
};

}  // namespace telvix::core
