/*
 * Turns a simulator stream into a finished session file on disk that benchmarks can read back. The
 * constructor does all the work, cutting the stream into chunks and handing them to one writer;
 * with events on, each chunk is first played to an event log sharing that writer. The file lasts
 * as long as the object.
 */
#include "bench/SessionFile.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "bench/BenchStream.h"
#include "replay/SessionPlayback.h"
#include "session/ChunkClock.h"
#include "session/SessionEventLog.h"
#include "session/SessionWriter.h"

namespace telvix::bench {

namespace {

// The benchmarks cannot run on a file that was not written: that ends the program, with why.
void Require(const core::Outcome& outcome) {
    if (!outcome) {
        throw std::runtime_error("the benchmark's session could not be written: " + outcome.Text());
    }
}

}  // namespace

// The process id in the name keeps benchmarks running at the same time apart. chunkSize must not
// be zero, or the loop would never advance.
SessionFile::SessionFile(const std::string& name, std::size_t frames, std::size_t chunkSize,
                         Events events)
    : m_path((std::filesystem::temp_directory_path() /
              (name + "-" + std::to_string(getpid()) + ".telvix"))
                 .string()) {
    const Stream stream = SimulatorStream(frames, false);
    m_bytes = stream.bytes.size();
    session::SessionWriter writer;
    Require(writer.Create(m_path, {}, session::ExistingFile::Replace));
    session::ChunkClock clock;
    session::SessionEventLog eventLog(writer, clock);
    replay::SessionPlayback recording;
    if (events == Events::Recorded) {
        recording.SetListener(eventLog);
    }
    std::int64_t index = 0;
    for (std::size_t at = 0; at < stream.bytes.size(); at += chunkSize, ++index) {
        // The last chunk may be shorter: 250 bytes in chunks of 100 end at 100, 200 and 250.
        const std::size_t end = std::min(stream.bytes.size(), at + chunkSize);
        const session::Chunk chunk{
            std::chrono::milliseconds(index), std::chrono::milliseconds(index),
            session::Direction::Received,
            std::vector<std::uint8_t>(stream.bytes.begin() + at, stream.bytes.begin() + end)};
        if (events == Events::Recorded) {
            // The event log holds this clock, so it is set before playback raises the chunk's
            // events.
            clock.Set(chunk);
            recording.Play(chunk);
        }
        writer.AddChunk(chunk);
        if (index % 20000 == 0) {
            Require(writer.Commit());
        }
    }
    Require(writer.Close());
    // Time runs from the first chunk to the last: three chunks at 0, 1 and 2 ms leave index at 3
    // and give 2 ms.
    m_duration = std::chrono::milliseconds(index - 1);
}

SessionFile::~SessionFile() {
    session::RemoveSessionFile(m_path);
}

}  // namespace telvix::bench
