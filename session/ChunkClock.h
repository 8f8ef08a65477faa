#pragma once

#include <chrono>

#include "core/protocol/MonotonicClock.h"
#include "session/SessionFormat.h"

namespace telvix::session {

// The time of the chunk being decoded, as the monitor's event clock: an event gets the time of
// the bytes that completed it, so recording and playback stamp it alike. Now() is the chunk's
// wall-clock time since the Unix epoch (what event writers print); Mono() its time in the
// session.
class ChunkClock final : public core::MonotonicClock {
  public:
    void Set(const Chunk& chunk) { Set(chunk.mono, chunk.wall); }
    void Set(std::chrono::nanoseconds mono, std::chrono::nanoseconds wall) {
        m_mono = mono;
        m_wall = wall;
    }

    std::chrono::nanoseconds Now() override { return m_wall; }
    std::chrono::nanoseconds Mono() const { return m_mono; }

  private:
    std::chrono::nanoseconds m_mono{};
    std::chrono::nanoseconds m_wall{};
};

}  // namespace telvix::session
