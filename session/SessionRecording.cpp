/*
 * Turns link traffic into chunks timed from the session's start and passes them to the writer.
 * Received bytes go on at once, while sent bytes gather in m_sent until a receive, Commit or Close
 * flushes them, which keeps the two directions in order.
 */
#include "session/SessionRecording.h"

#include <utility>

namespace telvix::session {

std::chrono::nanoseconds SessionRecording::WallNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch());
}

SessionRecording::SessionRecording() : m_eventLog(m_writer, m_clock) {
    m_sent.direction = Direction::Sent;
}

core::Outcome SessionRecording::Start(const std::string& path,
                                      const std::vector<MetadataEntry>& metadata,
                                      std::uint64_t maxSize, std::chrono::nanoseconds now,
                                      ExistingFile existing) {
    m_start = now;
    // Set even if Create fails, so that a later Commit returns the writer's reason instead of a
    // success.
    m_started = true;
    return m_writer.Create(path, metadata, maxSize, existing);
}

void SessionRecording::OnReceived(std::span<const std::uint8_t> bytes,
                                  std::chrono::nanoseconds readAt) {
    AddPendingSent();
    Chunk chunk{readAt - m_start, WallNow(), Direction::Received,
                std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
    // Must come before the move below, which empties the chunk.
    m_clock.Set(chunk);
    m_writer.AddChunk(std::move(chunk));
}

void SessionRecording::OnSent(std::span<const std::uint8_t> bytes,
                              std::chrono::nanoseconds sentAt) {
    // Only a run's first bytes set its times: sends 5 ms and 8 ms after the start make one chunk
    // at 5 ms.
    if (m_sent.bytes.empty()) {
        m_sent.mono = sentAt - m_start;
        m_sent.wall = WallNow();
    }
    m_sent.bytes.insert(m_sent.bytes.end(), bytes.begin(), bytes.end());
}

void SessionRecording::AddPendingSent() {
    if (!m_sent.bytes.empty()) {
        // Added as a copy, so m_sent keeps its direction for the next run.
        m_writer.AddChunk(m_sent);
        m_sent.bytes.clear();
    }
}

core::Outcome SessionRecording::Commit() {
    if (!m_started) {
        return core::Outcome::Ok();
    }
    AddPendingSent();
    return m_writer.Commit();
}

core::Outcome SessionRecording::Close() {
    AddPendingSent();
    return m_writer.Close();
}

}  // namespace telvix::session
