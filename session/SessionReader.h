#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/result/Outcome.h"
#include "session/SessionFormat.h"
#include "session/SqliteDatabase.h"
#include "session/SqliteHeader.h"

namespace telvix::session {

// Why a file could not be read as a session.
enum class OpenFailure { None, CannotRead, NotASession, NewerVersion, Damaged, MissingLog };

// What a session holds, for `info` and a replay's time line.
struct SessionSummary {
    std::int64_t chunks = 0;
    std::int64_t receivedBytes = 0;
    std::int64_t sentBytes = 0;
    std::chrono::nanoseconds firstMono{};
    std::chrono::nanoseconds lastMono{};
    std::chrono::nanoseconds firstWall{};
    std::chrono::nanoseconds lastWall{};
    std::int64_t frames = 0;
    std::int64_t crcErrors = 0;
    std::int64_t replies = 0;
};

// One row of the events table.
struct StoredEvent {
    std::chrono::nanoseconds mono{};
    std::string kind;
    std::string json;
};

// Reads a session file: recognised by its content (a SQLite database with the session's
// application id), never modified. A session without a log beside it (a closed one) is read
// without making anything beside it, so no right to write the file or its folder is needed. Every
// failure, from a file that is not a session to a damaged database, ends in a failed result with a
// message for the user, never in a crash.
class SessionReader {
  public:
    // Receives the chunks in time order; returns false to stop early.
    using ChunkVisitor = std::function<bool(const Chunk&)>;

    // The reason carries a sentence for the user, naming the file, and the system's error
    // number when the file could not be read at all.
    core::Outcome Open(const std::string& path);
    // What went wrong last, at opening or at a later read.
    OpenFailure Failure() const { return m_failure; }
    // The last failure's sentence for the user, naming the file.
    const std::string& Error() const { return m_error; }

    const std::vector<MetadataEntry>& Metadata() const { return m_metadata; }
    // A metadata value, empty when absent.
    std::string MetadataValue(const std::string& key) const;

    // Counts every chunk and event: reads the whole file (info, not a replay's opening).
    std::optional<SessionSummary> Summary();
    // The monotonic times of the first and last chunks, from the time index alone.
    std::optional<std::pair<std::chrono::nanoseconds, std::chrono::nanoseconds>> TimeSpan();
    // Chunks from monotonic time `from` on (all of them from zero); false when reading failed.
    bool ForEachChunk(std::chrono::nanoseconds from, const ChunkVisitor& visit);

    // Key frame events carry the whole state after them (in a version 1 file every frame
    // event does). The first and the latest at or before `until` of those that are the last
    // event of their time, whose state is thus the state after all chunks of that time;
    // nothing when there is none or reading failed (then Failure() says so).
    std::optional<StoredEvent> FirstStateEvent();
    std::optional<StoredEvent> LastStateEventUntil(std::chrono::nanoseconds until);
    // The time of the event `back` places before the latest at or before `until` among those
    // the receive log shows (frames and replies); nothing when there are not that many.
    std::optional<std::chrono::nanoseconds> LoggedEventTimeBefore(std::chrono::nanoseconds until,
                                                                  std::int64_t back);

  private:
    std::optional<StoredEvent> StateEvent(std::chrono::nanoseconds until, bool latest);
    bool Fail(OpenFailure failure, const std::string& reason, int systemError = 0);
    bool OpenFile();
    bool OpenDatabase();
    bool CheckIdentity();
    bool ReadMetadata();
    bool Damaged();

    SqliteDatabase m_db;
    std::string m_path;
    std::string m_error;
    int m_systemError = 0;
    OpenFailure m_failure = OpenFailure::None;
    std::vector<MetadataEntry> m_metadata;
};

}  // namespace telvix::session
