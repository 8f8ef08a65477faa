/*
 * Hands out a session's chunks stretch by stretch, each call resuming at the last time taken and
 * counting past the chunks of that time already read.
 */
#include "replay/ChunkCursor.h"

namespace telvix::replay {

void ChunkCursor::Rewind() {
    m_started = false;
    m_lastMono = {};
    m_lastWall = {};
    m_takenAtLastMono = 0;
}

void ChunkCursor::SkipTo(std::chrono::nanoseconds mono) {
    m_started = true;
    m_lastMono = mono;
    // Zero, so chunks at exactly `mono` are still offered.
    m_takenAtLastMono = 0;
}

// Reads on from the last chunk's time: the chunks of that time already taken are passed over.
bool ChunkCursor::ReadUntil(std::chrono::nanoseconds until, const Visitor& visit) {
    // Copied because the visitor's progress changes the members during the loop.
    const bool started = m_started;
    const std::chrono::nanoseconds from = started ? m_lastMono : std::chrono::nanoseconds{};
    std::int64_t toPass = started ? m_takenAtLastMono : 0;
    return m_reader.ForEachChunk(from, [&](const session::Chunk& chunk) {
        if (chunk.mono > until) {
            return false;
        }
        if (started && chunk.mono == from && toPass > 0) {
            --toPass;
            return true;
        }
        if (!visit(chunk)) {
            return false;
        }
        // With two chunks taken at 5 ms, a third there makes 3; one at 6 ms starts again at 1.
        m_takenAtLastMono = m_started && chunk.mono == m_lastMono ? m_takenAtLastMono + 1 : 1;
        m_started = true;
        m_lastMono = chunk.mono;
        m_lastWall = chunk.wall;
        return true;
    });
}

}  // namespace telvix::replay
