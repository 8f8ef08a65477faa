/*
 * Wraps a session writer for the live monitor: Start fixes time zero and creates the file,
 * OnReceived stamps and stores each chunk, and Commit and Close pass on the writer's result. A
 * Commit without a Start succeeds without touching the writer.
 */
#include "SessionRecording.h"

#include "DeviceMetadata.h"

namespace telvix::cli {

namespace {

std::chrono::nanoseconds WallNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch());
}

}  // namespace

SessionRecording::SessionRecording() : m_eventLog(m_writer, m_clock) {}

bool SessionRecording::Start(const std::string& path, const std::string& port,
                             std::uint64_t maxSize, std::chrono::nanoseconds now) {
    m_start = now;
    m_started = true;
    m_writer.SetMaxSize(maxSize);
    return m_writer.Create(path, PortRecordingMetadata(port, WallNow()));
}

void SessionRecording::OnReceived(std::span<const std::uint8_t> bytes,
                                  std::chrono::nanoseconds readAt) {
    session::Chunk chunk{readAt - m_start, WallNow(), session::Direction::Received,
                         std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
    // Must come before the next line, which moves the chunk away. From here on the event clock has
    // this chunk's times.
    m_clock.Set(chunk);
    m_writer.AddChunk(std::move(chunk));
}

bool SessionRecording::Commit() {
    return !m_started || m_writer.Commit();
}

bool SessionRecording::Close() {
    return m_writer.Close();
}

}  // namespace telvix::cli
