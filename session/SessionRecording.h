#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "session/ChunkClock.h"
#include "session/SessionEventLog.h"
#include "session/SessionWriterThread.h"

namespace telvix::session {

// A session file recorded from a live link, as every front end records one: each received
// chunk with its times, the bytes sent, and the events in the events table. It also gives the
// front end its event clock, so that the events shown and the events recorded carry the very
// times `decode` of the session gives them. The owner commits every kCommitPeriod; the file is
// written on a thread of its own (SessionWriterThread), so recording costs the owner's thread
// little more than the events' JSON lines.
class SessionRecording {
  public:
    SessionRecording();

    // Starts the file with `metadata` (RecordingMetadata and what the front end knows of the
    // device); `now` is the link clock's time to count from, the session's time zero. `maxSize`
    // bounds the file (0: unbounded). A file that is there is replaced only when `existing`
    // says so (the operator was asked). The reason when the file cannot be started; Refused()
    // then tells whether it could not be made at all.
    core::Outcome Start(const std::string& path, const std::vector<MetadataEntry>& metadata,
                        std::uint64_t maxSize, std::chrono::nanoseconds now, ExistingFile existing);
    // The wall clock as sessions record it.
    static std::chrono::nanoseconds WallNow();
    // A chunk read at `readAt` on the link clock.
    void OnReceived(std::span<const std::uint8_t> bytes, std::chrono::nanoseconds readAt);
    // Bytes queued for the port at `sentAt` on the link clock. Bytes queued one by one come
    // together into one chunk until something is received or the next commit.
    void OnSent(std::span<const std::uint8_t> bytes, std::chrono::nanoseconds sentAt);
    // Hands what came since the last commit to the writing thread (every kCommitPeriod). The
    // reason once writing has failed; a success when not recording at all.
    core::Outcome Commit();
    // Writes everything, finishes the file; the reason when it could not be finished.
    core::Outcome Close();

    // Stamps events with the time of the chunk that completed them.
    core::MonotonicClock& EventClock() { return m_clock; }
    core::TelemetryListener& EventLog() { return m_eventLog; }

    bool Recording() const { return m_writer.Recording(); }
    const std::string& Path() const { return m_writer.Path(); }
    // After a failed Start: the file could not be made at all (one is there, no such folder, no
    // permission), rather than made and then not written (a full disk, the file size limit).
    bool Refused() const { return m_writer.Refused(); }
    // The file with its write-ahead log, as last committed.
    std::uint64_t FileSize() const { return m_writer.FileSize(); }

  private:
    void AddPendingSent();

    SessionWriterThread m_writer;
    ChunkClock m_clock;
    SessionEventLog m_eventLog;
    Chunk m_sent;
    std::chrono::nanoseconds m_start{};
    bool m_started = false;
};

}  // namespace telvix::session
