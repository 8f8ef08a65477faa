#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "replay/ChunkCursor.h"
#include "replay/SessionPlayback.h"
#include "session/SessionFormat.h"
#include "session/SessionReader.h"

namespace telvix::replay {

// A session on its time line, for a viewer that plays it and jumps about in it. A position is
// the time since the session's first chunk (0 to Duration()). Playing moves forwards and tells
// the listener of every event on the way; seeking brings the decoder and its display to the
// state at a position without telling of the events before it.
//
// A seek does not decode the whole session before its target. The events table holds the state
// after every event, so a seek decodes only a stretch before the target: long enough for the
// receiver to find its frames, the pulse timers to run as they ran and the receive log to fill,
// and takes the state of the last event there. Sessions whose events tell a different story from
// a decoding from their start (recorded while the display already showed something, or cut by
// retention) are decoded from the start instead. One difference remains possible: a remote
// pulse code sent in frames less than a pulse period apart for longer than the warm-up restarts
// its timer at other moments, so between two such frames its LED may go dark at another time.
class SessionPlayer {
  public:
    // How many lines of the receive log the player keeps, as the window's log pane does.
    static constexpr std::size_t kDefaultRxLogLines = 5000;

    // `reader` is open and outlives the player.
    explicit SessionPlayer(session::SessionReader& reader,
                           std::size_t rxLogLines = kDefaultRxLogLines);
    ~SessionPlayer();
    SessionPlayer(const SessionPlayer&) = delete;
    SessionPlayer& operator=(const SessionPlayer&) = delete;

    // Reads the session's time line; false (with the reader's Error()) when the file fails.
    // An empty session opens with a zero duration.
    bool Open();

    std::chrono::nanoseconds Duration() const { return m_lastMono - m_firstMono; }
    // The wall-clock times (since the Unix epoch, UTC) of the first and last chunks.
    std::chrono::nanoseconds StartWallTime() const { return m_firstWall; }
    std::chrono::nanoseconds EndWallTime() const { return m_lastWall; }

    std::chrono::nanoseconds Position() const { return m_position; }
    // The recorded wall-clock time at the current position: that of the last chunk played,
    // moved on by the time since.
    std::chrono::nanoseconds WallTime() const;

    // Told of the events that playing goes through; never of those a seek passes.
    void SetListener(core::TelemetryListener& listener);
    void ClearListener();

    // Plays every chunk up to and including `position` (clamped to the time line) and runs
    // the display's timers until then. False when reading failed.
    bool PlayUntil(std::chrono::nanoseconds position);
    // Brings the state to that at `position`, backwards or forwards, silently: the state that
    // playing from the start up to there shows.
    bool SeekTo(std::chrono::nanoseconds position);
    bool AtEnd() const { return m_position >= Duration(); }

    // The state at the current position. The references stay valid until the next SeekTo.
    const core::MemoryDisplay& Display() const { return m_playback->Display(); }
    const core::TelemetryMonitor& Monitor() const { return m_playback->Monitor(); }
    // The newest lines of the receive log, up to the limit given at construction.
    std::string_view RecentRxLog() const { return m_playback->RecentRxLog(); }

    // Whether seeks start from the events table's states (see above); known after Open().
    bool SeeksFromEvents() const { return m_seekFromEvents; }

  private:
    // Where a seek starts: decoding from `warmUpFrom` through the chunks at `at`, then the
    // state of the last event at `at`.
    struct ResumePoint {
        std::chrono::nanoseconds warmUpFrom{};
        std::chrono::nanoseconds at{};
        core::TelemetrySnapshot state;
    };

    bool ReadEnds();
    bool CheckEventsMatch();
    bool Reach(std::chrono::nanoseconds position);
    std::optional<ResumePoint> FindResumePoint(std::chrono::nanoseconds target);
    bool Resume(const ResumePoint& point);
    bool PlayChunksUntil(std::chrono::nanoseconds mono);
    void Restart();

    session::SessionReader& m_reader;
    std::size_t m_rxLogLines;
    std::unique_ptr<SessionPlayback> m_playback;
    core::TelemetryListener* m_listener = nullptr;

    std::chrono::nanoseconds m_firstMono{};
    std::chrono::nanoseconds m_lastMono{};
    std::chrono::nanoseconds m_firstWall{};
    std::chrono::nanoseconds m_lastWall{};
    std::chrono::nanoseconds m_position{};
    bool m_seekFromEvents = false;

    // Where playing goes on.
    ChunkCursor m_cursor;
};

}  // namespace telvix::replay
