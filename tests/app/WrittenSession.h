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

// Writes a session of received `bytes` as a recording writes it, events table included: cut
// into chunks of `chunkBytes` bytes, `spacing` apart, from the wall-clock time `wallStart`.
inline void WriteRecordedSession(const std::string& path, const std::string& bytes,
                                 std::size_t chunkBytes, std::chrono::nanoseconds spacing,
                                 std::chrono::nanoseconds wallStart) {
    session::SessionWriter writer;
    ASSERT_TRUE(writer.Create(path, {}));
    session::ChunkClock clock;
    session::SessionEventLog events(writer, clock);
    replay::SessionPlayback recording;
    recording.SetListener(events);
    std::int64_t index = 0;
    for (std::size_t at = 0; at < bytes.size(); at += chunkBytes, ++index) {
        const std::string piece = bytes.substr(at, chunkBytes);
        const std::chrono::nanoseconds mono = spacing * index;
        const session::Chunk chunk{mono, wallStart + mono, session::Direction::Received,
                                   std::vector<std::uint8_t>(piece.begin(), piece.end())};
        clock.Set(chunk);
        recording.Play(chunk);
        writer.AddChunk(chunk);
    }
    ASSERT_TRUE(writer.Close());
}

}  // namespace telvix::test
