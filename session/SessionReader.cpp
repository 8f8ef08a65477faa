/*
 * Opens a session in stages, each ending the opening if it fails: the file must be readable, look
 * like SQLite, open as a database, carry the session's id and a known version, and yield its
 * metadata. Later queries run on that same connection, m_db. Failures go through Fail, which
 * records the kind and the message and closes the connection, so Open must succeed again before
 * more is read. An empty result from a query while Failure() is still None means that nothing
 * matched.
 */
#include "session/SessionReader.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace telvix::session {

// Everything left from an earlier file is cleared first, so one reader can open several files in
// turn.
core::Outcome SessionReader::Open(const std::string& path) {
    m_path = path;
    m_metadata.clear();
    m_failure = OpenFailure::None;
    m_error.clear();
    m_systemError = 0;
    if (!OpenFile()) {
        return core::Outcome::Failure(m_error, m_systemError);
    }
    return core::Outcome::Ok();
}

bool SessionReader::OpenFile() {
    std::ifstream probe(m_path, std::ios::binary);
    if (!probe) {
        // errno is copied at once, before another call can change it.
        const int error = errno;
        return Fail(OpenFailure::CannotRead, std::strerror(error), error);
    }
    probe.close();
    // Opening a folder for reading can succeed on Linux, so the stream test above does not rule
    // one out.
    if (std::filesystem::is_directory(m_path)) {
        return Fail(OpenFailure::CannotRead, std::strerror(EISDIR), EISDIR);
    }
    if (!LooksLikeSqliteFile(m_path)) {
        return Fail(OpenFailure::NotASession, "not a Telvix session");
    }
    return OpenDatabase() && CheckIdentity() && ReadMetadata();
}

// A session in write-ahead-log mode with no log beside it has everything in the file (its
// recording closed, or folded each commit in): it is read as it is, so that reading makes no
// log and shared memory beside it, which it cannot where the user may not write and would
// otherwise leave behind. With a log there (a recording going on, or one that crashed) the
// newest commits are in it, and the file is read through it.
bool SessionReader::OpenDatabase() {
    const std::optional<SqliteHeader> header = ReadSqliteHeader(m_path);
    const std::string log = m_path + "-wal";
    const bool noLog = header && header->writeAheadLog && !std::filesystem::exists(log);
    // A file of one page without the session's id was never folded back from its log: all that
    // was recorded is in the log, and the file alone would read as no session at all.
    if (noLog && header->pages <= 1 && header->applicationId != kApplicationId) {
        return Fail(OpenFailure::MissingLog,
                    "the session's log (" + log + ") is missing: copy it with the session");
    }
    const auto mode = noLog ? SqliteDatabase::Mode::ReadImmutable : SqliteDatabase::Mode::ReadOnly;
    // Fail returns false, so the whole expression is true only when the database opened.
    return m_db.Open(m_path, mode) ||
           Fail(OpenFailure::CannotRead, m_db.Error(), m_db.SystemError());
}

bool SessionReader::CheckIdentity() {
    std::int64_t applicationId = 0;
    std::int64_t version = 0;
    if (!m_db.QueryInteger("PRAGMA application_id", applicationId) ||
        !m_db.QueryInteger("PRAGMA user_version", version)) {
        return Damaged();
    }
    // The id is checked before the version, because another program's database may use
    // user_version for numbers of its own.
    if (applicationId != kApplicationId) {
        return Fail(OpenFailure::NotASession, "not a Telvix session");
    }
    if (version > kFormatVersion) {
        return Fail(OpenFailure::NewerVersion, "the session has format version " +
                                                   std::to_string(version) +
                                                   ", newer than this Telvix reads (up to " +
                                                   std::to_string(kFormatVersion) + ")");
    }
    // SQLite's default user_version is 0, so a file with the id but no version set ends here.
    if (version < 1) {
        return Damaged();
    }
    return true;
}

bool SessionReader::ReadMetadata() {
    // The rowid order returns the entries as they were inserted, not sorted by key.
    SqliteStatement select(m_db, "SELECT key, value FROM metadata ORDER BY rowid");
    while (select.Step()) {
        m_metadata.push_back({select.Text(0), select.Text(1)});
    }
    // The chunks must be there too, or nothing can be replayed.
    SqliteStatement chunks(m_db, "SELECT mono_ns, wall_ns, direction, bytes FROM chunks LIMIT 1");
    // The result of Step is not looked at, since a session without chunks has no row here and is
    // still valid. A missing table or column shows in the checks below.
    chunks.Step();
    if (!select.Valid() || select.Failed() || !chunks.Valid() || chunks.Failed()) {
        return Damaged();
    }
    return true;
}

std::string SessionReader::MetadataValue(const std::string& key) const {
    for (const MetadataEntry& entry : m_metadata) {
        if (entry.key == key) {
            return entry.value;
        }
    }
    return {};
}

// An aggregate without GROUP BY gives one row even for an empty table, so no row means a failed
// read. coalesce turns the NULL sums and times of an empty table into 0. The wall times are the
// smallest and largest found, which need not belong to the first and last chunks if the clock was
// set back.
std::optional<SessionSummary> SessionReader::Summary() {
    SessionSummary summary;
    SqliteStatement chunks(
        m_db,
        "SELECT count(*), coalesce(sum(CASE direction WHEN 'rx' THEN length(bytes) END), 0),"
        " coalesce(sum(CASE direction WHEN 'tx' THEN length(bytes) END), 0),"
        " coalesce(min(mono_ns), 0), coalesce(max(mono_ns), 0),"
        " coalesce(min(wall_ns), 0), coalesce(max(wall_ns), 0) FROM chunks");
    if (!chunks.Step()) {
        Damaged();
        return std::nullopt;
    }
    summary.chunks = chunks.Integer(0);
    summary.receivedBytes = chunks.Integer(1);
    summary.sentBytes = chunks.Integer(2);
    summary.firstMono = std::chrono::nanoseconds(chunks.Integer(3));
    summary.lastMono = std::chrono::nanoseconds(chunks.Integer(4));
    summary.firstWall = std::chrono::nanoseconds(chunks.Integer(5));
    summary.lastWall = std::chrono::nanoseconds(chunks.Integer(6));
    SqliteStatement events(m_db, "SELECT kind, count(*) FROM events GROUP BY kind");
    while (events.Step()) {
        const std::string kind = events.Text(0);
        // An unknown kind also binds to replies here; the test below keeps it from being written
        // there. Grouping gives one row per kind, so the count is assigned, not added.
        std::int64_t& count = kind == "frame"       ? summary.frames
                              : kind == "crc_error" ? summary.crcErrors
                                                    : summary.replies;
        if (kind == "frame" || kind == "crc_error" || kind == "reply") {
            count = events.Integer(1);
        }
    }
    if (!events.Valid() || events.Failed()) {
        Damaged();
        return std::nullopt;
    }
    return summary;
}

std::optional<std::pair<std::chrono::nanoseconds, std::chrono::nanoseconds>>
SessionReader::TimeSpan() {
    // Two lookups at the ends of the index, which min() and max() alone make.
    std::int64_t first = 0;
    std::int64_t last = 0;
    // A session without chunks spans 0 to 0; nullopt is kept for a failed read.
    if (!m_db.QueryInteger("SELECT coalesce(min(mono_ns), 0) FROM chunks", first) ||
        !m_db.QueryInteger("SELECT coalesce(max(mono_ns), 0) FROM chunks", last)) {
        Damaged();
        return std::nullopt;
    }
    return std::pair{std::chrono::nanoseconds(first), std::chrono::nanoseconds(last)};
}

// Chunks with equal times come in id order. One Chunk object serves all rows, so a visitor must
// copy what it wants to keep beyond its call.
bool SessionReader::ForEachChunk(std::chrono::nanoseconds from, const ChunkVisitor& visit) {
    SqliteStatement select(m_db,
                           "SELECT mono_ns, wall_ns, direction, bytes FROM chunks"
                           " WHERE mono_ns >= ? ORDER BY mono_ns, id");
    select.Bind(1, static_cast<std::int64_t>(from.count()));
    Chunk chunk;
    while (select.Step()) {
        chunk.mono = std::chrono::nanoseconds(select.Integer(0));
        chunk.wall = std::chrono::nanoseconds(select.Integer(1));
        chunk.direction = select.Text(2) == "tx" ? Direction::Sent : Direction::Received;
        const std::span<const std::uint8_t> bytes = select.Blob(3);
        // SQLite's blob memory lasts only until the next step, hence the copy.
        chunk.bytes.assign(bytes.begin(), bytes.end());
        // A visitor that stops early is no failure, so the result is still true.
        if (!visit(chunk)) {
            return true;
        }
    }
    // The loop ends in the same way after the last row and after an error; only this check tells
    // them apart.
    return select.Valid() && !select.Failed() ? true : Damaged();
}

std::optional<StoredEvent> SessionReader::FirstStateEvent() {
    // With the largest possible time as the bound no event is cut off, and ascending order picks
    // the earliest.
    return StateEvent(std::chrono::nanoseconds::max(), false);
}

std::optional<StoredEvent> SessionReader::LastStateEventUntil(std::chrono::nanoseconds until) {
    return StateEvent(until, true);
}

// A row counts only if its JSON holds a state and no event of any kind with the same time has a
// higher id. If events 7 and 8 are both at time 50 and only 7 has a state, neither is taken, since
// 8 may have changed something after that state; the search goes on to another time. `latest` only
// sets the direction of the order.
std::optional<StoredEvent> SessionReader::StateEvent(std::chrono::nanoseconds until, bool latest) {
    SqliteStatement select(
        m_db, std::string("SELECT mono_ns, kind, json FROM events WHERE mono_ns <= ?"
                          " AND kind = 'frame' AND instr(json, ',\"state\":{') > 0"
                          " AND NOT EXISTS (SELECT 1 FROM events AS later"
                          " WHERE later.mono_ns = events.mono_ns AND later.id > events.id)"
                          " ORDER BY mono_ns ") +
                  (latest ? "DESC" : "ASC") + " LIMIT 1");
    select.Bind(1, static_cast<std::int64_t>(until.count()));
    if (select.Step()) {
        return StoredEvent{std::chrono::nanoseconds(select.Integer(0)), select.Text(1),
                           select.Text(2)};
    }
    if (!select.Valid() || select.Failed()) {
        Damaged();
    }
    return std::nullopt;
}

// OFFSET skips `back` rows from the newest: with times 10, 20 and 30 and `until` 30, a `back` of 0
// gives 30, 2 gives 10, and 3 gives nothing, without setting a failure.
std::optional<std::chrono::nanoseconds> SessionReader::LoggedEventTimeBefore(
    std::chrono::nanoseconds until, std::int64_t back) {
    SqliteStatement select(
        m_db,
        "SELECT mono_ns FROM events WHERE mono_ns <= ?"
        " AND kind IN ('frame', 'reply') ORDER BY mono_ns DESC LIMIT 1 OFFSET ?");
    select.Bind(1, static_cast<std::int64_t>(until.count()));
    select.Bind(2, back);
    if (select.Step()) {
        return std::chrono::nanoseconds(select.Integer(0));
    }
    if (!select.Valid() || select.Failed()) {
        Damaged();
    }
    return std::nullopt;
}

bool SessionReader::Damaged() {
    return Fail(OpenFailure::Damaged, "the session is damaged (" + m_db.Error() + ")");
}

// The message is built before the connection closes, so `reason` is read first. Always returning
// false lets callers report and return in one statement.
bool SessionReader::Fail(OpenFailure failure, const std::string& reason, int systemError) {
    m_failure = failure;
    m_systemError = systemError;
    m_error = "cannot read '" + m_path + "': " + reason;
    m_db.Close();
    return false;
}

}  // namespace telvix::session
