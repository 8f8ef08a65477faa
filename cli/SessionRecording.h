#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "ChunkClock.h"
#include "SessionEventLog.h"
#include "SessionWriter.h"

namespace telvix::cli {

// The monitor's session file: every received chunk with its times, and the events in the
// events table. It also gives the monitor its event clock, so that the events printed and
// the events recorded carry the very times `decode` of the session gives them.
class SessionRecording {
  public:
    SessionRecording();

    // Starts the file; `now` is the link clock's current time, the session's time zero.
    bool Start(const std::string& path, const std::string& port, std::uint64_t maxSize,
               std::chrono::nanoseconds now);
    // A chunk read at `readAt` on the link clock.
    void OnReceived(std::span<const std::uint8_t> bytes, std::chrono::nanoseconds readAt);
    // Writes what came since the last commit (every kCommitPeriod). False once it has failed;
    // true when not recording at all.
    bool Commit();
    // False when the file could not be finished.
    bool Close();

    // Stamps events with the time of the chunk that completed them.
    MonotonicClock& EventClock() { return m_clock; }
    TelemetryListener& EventLog() { return m_eventLog; }

    const std::string& Path() const { return m_writer.Path(); }
    const std::string& Error() const { return m_writer.Error(); }

  private:
    session::SessionWriter m_writer;
    session::ChunkClock m_clock;
    session::SessionEventLog m_eventLog;
    std::chrono::nanoseconds m_start{};
    bool m_started = false;
};

}  // namespace telvix::cli
