#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "replay/SessionPlayback.h"
#include "session/ChunkClock.h"
#include "session/SessionEventLog.h"
#include "session/SessionWriter.h"

namespace telvix::test {

// A received chunk's time since the session's start, and its bytes.
struct TimedBytes {
    std::chrono::nanoseconds mono{};
    std::string bytes;
};

// Writes a session of received chunks as a recording writes it, events table included, from the
// wall-clock time `wallStart`.
inline void WriteRecordedChunks(const std::string& path, const std::vector<TimedBytes>& chunks,
                                std::chrono::nanoseconds wallStart) {
    session::SessionWriter writer;
    ASSERT_TRUE(writer.Create(path, {}));
    session::ChunkClock clock;
    session::SessionEventLog events(writer, clock);
    replay::SessionPlayback recording;
    recording.SetListener(events);
    for (const TimedBytes& piece : chunks) {
        const session::Chunk chunk{
            piece.mono, wallStart + piece.mono, session::Direction::Received,
            std::vector<std::uint8_t>(piece.bytes.begin(), piece.bytes.end())};
        clock.Set(chunk);
        recording.Play(chunk);
        writer.AddChunk(chunk);
    }
    ASSERT_TRUE(writer.Close());
}

// Writes a session of received `bytes` cut into chunks of `chunkBytes` bytes, `spacing` apart.
inline void WriteRecordedSession(const std::string& path, const std::string& bytes,
                                 std::size_t chunkBytes, std::chrono::nanoseconds spacing,
                                 std::chrono::nanoseconds wallStart) {
    std::vector<TimedBytes> chunks;
    std::int64_t index = 0;
    for (std::size_t at = 0; at < bytes.size(); at += chunkBytes, ++index) {
        chunks.push_back({spacing * index, bytes.substr(at, chunkBytes)});
    }
    WriteRecordedChunks(path, chunks, wallStart);
}

}  // namespace telvix::test
