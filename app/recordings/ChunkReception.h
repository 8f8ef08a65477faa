#pragma once

#include <string_view>

#include "core/model/TelemetrySnapshot.h"
#include "session/SessionFormat.h"

namespace telvix::app {

// Where a ChunkPlayer plays a session's received chunks: a reception and its display.
class ChunkReception {
  public:
    virtual ~ChunkReception() = default;

    // Back to the state before any chunk: display, receive position and receive log.
    virtual void Restart() = 0;
    // One received chunk, in time order, told to the listeners as live.
    virtual void Feed(const session::Chunk& chunk) = 0;
    // One received chunk that only brings the reception in step (its frame boundaries, its pulse
    // timers): no listener is told of its events.
    virtual void WarmUp(const session::Chunk& chunk) = 0;
    // Takes on the state at a position and the newest lines of the receive log there, after
    // the chunks before it were warmed up with.
    virtual void TakeOn(const core::TelemetrySnapshot& state, std::string_view recentRxLog) = 0;
};

}  // namespace telvix::app
