#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "session/SessionFormat.h"
#include "session/SessionReader.h"

namespace telvix::replay {

// Where reading a session's chunks in time order goes on, for a player that reads them a stretch
// at a time from the file rather than holding them all. Chunks may share a time, so the place is
// the last chunk's time and how many chunks of that time were read.
class ChunkCursor {
  public:
    // Offered one chunk; false leaves it unread and ends the stretch.
    using Visitor = std::function<bool(const session::Chunk&)>;

    // `reader` is open and outlives the cursor.
    explicit ChunkCursor(session::SessionReader& reader) : m_reader(reader) {}

    // Back before the session's first chunk.
    void Rewind();
    // On at `mono`, as if every chunk before that time had been read.
    void SkipTo(std::chrono::nanoseconds mono);

    // Offers the chunks after the place up to and including `until`, in order, and moves the
    // place past those taken. False when reading failed.
    bool ReadUntil(std::chrono::nanoseconds until, const Visitor& visit);

    // Whether a chunk was taken (or skipped to) since the last Rewind.
    bool Started() const { return m_started; }
    // The place: the time of the last chunk taken (or skipped to), and that chunk's wall time.
    std::chrono::nanoseconds LastMono() const { return m_lastMono; }
    std::chrono::nanoseconds LastWall() const { return m_lastWall; }

  private:
    session::SessionReader& m_reader;
    bool m_started = false;
    std::chrono::nanoseconds m_lastMono{};
    std::chrono::nanoseconds m_lastWall{};
    std::int64_t m_takenAtLastMono = 0;
};

}  // namespace telvix::replay
