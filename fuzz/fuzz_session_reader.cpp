// Fuzz target: any file opened as a session. Opening, the summary, reading every chunk and the
// lookups a replay's seek makes in the events table (key frames, the receive log's reach) must
// end in a result (a session, or a failure with a message), never in a crash; the chunks read
// go through reception like a replay's.
//
// Input: the file's bytes. The seeds are small sessions (one of format version 1, one of version
// 2 with a key frame), so that mutations reach SQLite's pages rather than stopping at its
// header.
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/TelemetryMonitor.h"
#include "core/display/MemoryDisplay.h"
#include "session/SessionReader.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

const std::string& ScratchPath() {
    static const std::string path =
        "/tmp/telvix-fuzz-session-" + std::to_string(getpid()) + ".telvix";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace telvix;
    {
        std::ofstream file(ScratchPath(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    session::SessionReader reader;
    if (!reader.Open(ScratchPath())) {
        Check(reader.Failure() != session::OpenFailure::None && !reader.Error().empty());
        return 0;
    }
    core::MemoryDisplay display;
    core::TelemetryMonitor monitor(display);
    monitor.ResetDisplay();
    monitor.ResetReceivePosition();
    const bool summarised = reader.Summary().has_value();
    const bool read = reader.ForEachChunk({}, [&monitor, &display](const session::Chunk& chunk) {
        for (const std::uint8_t byte : chunk.bytes) {
            monitor.OnByteReceived(byte);
        }
        display.ClearRxLog();
        display.ClearInvalidations();
        return true;
    });
    if (!summarised || !read) {
        Check(reader.Failure() == session::OpenFailure::Damaged && !reader.Error().empty());
        return 0;
    }
    const auto latest = std::chrono::nanoseconds::max();
    const bool looked = reader.FirstStateEvent().has_value() &&
                        reader.LastStateEventUntil(latest).has_value() &&
                        reader.LoggedEventTimeBefore(latest, 2).has_value();
    if (!looked && reader.Failure() != session::OpenFailure::None) {
        Check(reader.Failure() == session::OpenFailure::Damaged && !reader.Error().empty());
    }
    return 0;
}
