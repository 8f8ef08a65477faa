#include "session/SessionWriter.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "encode/UtcTime.h"
#include "session/FileSizeSignal.h"

namespace telvix::session {

namespace {

// Retention drops down to this share of the limit, so that it does not run at every commit.
constexpr double kRetentionTarget = 0.9;
constexpr std::int64_t kPageSize = 16384;

}  // namespace

// A failure here was told by the Commit or Close before, or has nobody left to tell.
SessionWriter::~SessionWriter() {
    static_cast<void>(Close());
}

core::Outcome SessionWriter::Create(const std::string& path,
                                    const std::vector<MetadataEntry>& metadata,
                                    ExistingFile existing) {
    Finish();
    m_path = path;
    m_failure = core::Outcome::Ok();
    ReportFileSizeLimitAsWriteErrors();
    const int notMade = MakeSessionFile(path, existing);
    m_refused = notMade != 0;
    if (m_refused) {
        m_failure = core::Outcome::Failure(std::strerror(notMade), notMade);
        return m_failure;
    }
    // Write-ahead logging: a commit appends to the log, and a reader (or a crash) never sees
    // half a transaction; each commit is then folded back into the file (FoldLog). Pages of
    // 16 KiB hold several key frames of a few kilobytes each, where 4 KiB pages spread each over
    // two, half empty, and take a flood's rows with a fraction of the page handling.
    const bool created = m_db.Open(path, SqliteDatabase::Mode::Create) &&
                         m_db.Execute("PRAGMA page_size = " + std::to_string(kPageSize) +
                                      ";"
                                      "PRAGMA journal_mode = WAL;"
                                      "PRAGMA synchronous = NORMAL;") &&
                         m_db.Execute("BEGIN;" + SchemaSql());
    if (!created) {
        return Discard();
    }
    SqliteStatement insert(m_db, "INSERT OR REPLACE INTO metadata(key, value) VALUES(?, ?)");
    insert.Bind(1, std::string_view(key::kFormatVersion));
    insert.Bind(2, std::string_view(std::to_string(kFormatVersion)));
    insert.Step();
    for (const MetadataEntry& entry : metadata) {
        insert.Reset();
        insert.Bind(1, std::string_view(entry.key));
        insert.Bind(2, std::string_view(entry.value));
        insert.Step();
    }
    if (insert.Failed() || !m_db.Execute("COMMIT;") || !FoldLog()) {
        return Discard();
    }
    return core::Outcome::Ok();
}

void SessionWriter::AddChunk(Chunk chunk) {
    if (Recording()) {
        m_pending.AddChunk(std::move(chunk));
    }
}

void SessionWriter::AddFrame(std::chrono::nanoseconds mono, const core::FrameEvent& event) {
    if (Recording()) {
        m_pending.AddFrame(mono, event);
    }
}

void SessionWriter::AddEvent(std::chrono::nanoseconds mono, std::chrono::nanoseconds wall,
                             std::string_view kind, std::string json) {
    if (Recording()) {
        m_pending.AddEvent(mono, wall, kind, json);
    }
}

core::Outcome SessionWriter::Commit() {
    core::Outcome written = Write(m_pending.Finish());
    m_pending.Clear();
    return written;
}

core::Outcome SessionWriter::Write(const EventBatch& batch) {
    if (!Recording()) {
        return m_failure ? core::Outcome::Failure("not recording") : m_failure;
    }
    if (batch.Empty()) {
        return core::Outcome::Ok();
    }
    if (m_maxSize != 0 && !EnforceMaxSize(RowBytes(batch))) {
        return Stop();
    }
    if (!m_db.Execute("BEGIN;") || !WriteRows(batch) || !m_db.Execute("COMMIT;") || !FoldLog()) {
        return Stop();
    }
    return core::Outcome::Ok();
}

// Each commit is copied from the log into the file and the log emptied: the log never holds
// more than the last commit's pages, beside a bounded file too; the file alone holds all that
// was committed (a crash's file copied without its log); and the size on disk while recording
// is near what the file closes at. A reader in the middle of a read can hold the log back (not
// an error): what it can is folded now, the rest at a later commit.
bool SessionWriter::FoldLog() {
    return m_db.Execute("PRAGMA wal_checkpoint(TRUNCATE);");
}

bool SessionWriter::WriteRows(const EventBatch& batch) {
    SqliteStatement& chunk = Prepared(
        m_insertChunk, "INSERT INTO chunks(mono_ns, wall_ns, direction, bytes) VALUES(?, ?, ?, ?)");
    for (const Chunk& pending : batch.Chunks()) {
        chunk.Reset();
        chunk.Bind(1, static_cast<std::int64_t>(pending.mono.count()));
        chunk.Bind(2, static_cast<std::int64_t>(pending.wall.count()));
        chunk.Bind(3, std::string_view(DirectionName(pending.direction)));
        chunk.BindBlobUntilReset(4, pending.bytes);
        chunk.Step();
    }
    SqliteStatement& event = Prepared(
        m_insertEvent, "INSERT INTO events(mono_ns, wall_ns, kind, json) VALUES(?, ?, ?, ?)");
    for (const EventBatch::Event& pending : batch.Events()) {
        event.Reset();
        std::string_view json = batch.Text(pending);
        if (pending.frame) {
            json = m_frameLines.Line(pending.wall, json, batch.State(pending));
        }
        event.Bind(1, static_cast<std::int64_t>(pending.mono.count()));
        event.Bind(2, static_cast<std::int64_t>(pending.wall.count()));
        event.BindTextUntilReset(3, batch.Kind(pending));
        event.BindTextUntilReset(4, json);
        event.Step();
    }
    // Left reset, so that no statement holds a read of the database between commits.
    chunk.Reset();
    event.Reset();
    return chunk.Valid() && event.Valid() && !chunk.Failed() && !event.Failed();
}

SqliteStatement& SessionWriter::Prepared(std::unique_ptr<SqliteStatement>& statement,
                                         const char* sql) {
    if (!statement) {
        statement = std::make_unique<SqliteStatement>(m_db, sql);
    }
    return *statement;
}

// The statements go before the database they were prepared on.
void SessionWriter::Finish() {
    m_insertChunk.reset();
    m_insertEvent.reset();
    m_db.Close();
    m_pending = {};
    m_frameLines = {};
}

std::int64_t SessionWriter::UsedBytes() {
    std::int64_t pages = 0;
    std::int64_t free = 0;
    std::int64_t pageSize = 0;
    if (!m_db.QueryInteger("PRAGMA page_count", pages) ||
        !m_db.QueryInteger("PRAGMA freelist_count", free) ||
        !m_db.QueryInteger("PRAGMA page_size", pageSize)) {
        return -1;
    }
    return (pages - free) * pageSize;
}

// Room is made before the commit for what it will add, so that the file's pages, which a
// database never gives back, stay within the bound even when one commit is large.
bool SessionWriter::EnforceMaxSize(std::int64_t reserve) {
    const auto limit = static_cast<std::int64_t>(m_maxSize);
    const auto target =
        static_cast<double>(limit) * kRetentionTarget - static_cast<double>(reserve);
    std::int64_t used = UsedBytes();
    // Each pass drops the share of chunks by which the file is over; a few passes at most.
    for (int pass = 0; pass < 8 && used + reserve > limit; ++pass) {
        std::int64_t chunks = 0;
        if (used < 0 || !m_db.QueryInteger("SELECT count(*) FROM chunks", chunks)) {
            return false;
        }
        if (chunks == 0) {
            return true;
        }
        const double keep = std::max(0.0, target / static_cast<double>(used));
        const auto drop = std::clamp<std::int64_t>(
            static_cast<std::int64_t>(static_cast<double>(chunks) * (1.0 - keep)), 1, chunks);
        if (!DropOldest(drop)) {
            return false;
        }
        used = UsedBytes();
    }
    return used >= 0;
}

// What a batch's rows will take in the database: their contents and some room per row, twice,
// as pages are about half full, and a new page for each table and index, which any commit may
// start. A frame's line is its text with its time, and at a key frame the whole state.
std::int64_t SessionWriter::RowBytes(const EventBatch& batch) {
    constexpr std::int64_t kRowOverhead = 48;
    constexpr std::int64_t kFrameLineRoom = 64;
    constexpr std::int64_t kStateRoom = 2560;
    constexpr std::int64_t kGrowingTrees = 4;
    std::int64_t bytes = kGrowingTrees * kPageSize / 2;
    for (const Chunk& chunk : batch.Chunks()) {
        bytes += static_cast<std::int64_t>(chunk.bytes.size()) + kRowOverhead;
    }
    for (const EventBatch::Event& event : batch.Events()) {
        bytes += static_cast<std::int64_t>(event.textSize + event.kindSize) + kRowOverhead +
                 (event.frame ? kFrameLineRoom : 0) +
                 (event.state != EventBatch::kNoState ? kStateRoom : 0);
    }
    return 2 * bytes;
}

bool SessionWriter::DropOldest(std::int64_t count) {
    const std::string oldest =
        "SELECT id FROM chunks ORDER BY mono_ns, id LIMIT " + std::to_string(count);
    SqliteStatement summary(m_db,
                            "SELECT count(*), coalesce(sum(length(bytes)), 0), max(mono_ns),"
                            " max(wall_ns) FROM chunks WHERE id IN (" +
                                oldest + ")");
    if (!summary.Step()) {
        return false;
    }
    const std::int64_t droppedChunks = summary.Integer(0);
    const std::int64_t droppedBytes = summary.Integer(1);
    const std::int64_t untilMono = summary.Integer(2);
    const std::int64_t untilWall = summary.Integer(3);
    const std::string update =
        "INSERT INTO metadata(key, value) VALUES('%1', '%2') ON CONFLICT(key) DO UPDATE SET "
        "value = CAST(value AS INTEGER) + excluded.value;";
    auto added = [&update](const char* name, std::int64_t amount) {
        std::string sql = update;
        sql.replace(sql.find("%1"), 2, name);
        sql.replace(sql.find("%2"), 2, std::to_string(amount));
        return sql;
    };
    return m_db.Execute(
        "BEGIN;"
        "DELETE FROM events WHERE mono_ns <= " +
        std::to_string(untilMono) + ";DELETE FROM chunks WHERE id IN (" + oldest + ");" +
        added(key::kDroppedChunks, droppedChunks) + added(key::kDroppedBytes, droppedBytes) +
        "INSERT OR REPLACE INTO metadata(key, value) VALUES('" + key::kDroppedUntilUtc + "', '" +
        encode::FormatUtcMillis(std::chrono::nanoseconds(untilWall)) + "');COMMIT;");
}

core::Outcome SessionWriter::Close() {
    if (!m_db.IsOpen()) {
        return m_failure;
    }
    // A failure to commit is kept in m_failure, returned below.
    static_cast<void>(Commit());
    Finish();
    return m_failure;
}

std::uint64_t SessionWriter::FileSize() const {
    std::uint64_t size = 0;
    for (const char* suffix : {"", "-wal"}) {
        std::error_code error;
        const std::uintmax_t part = std::filesystem::file_size(m_path + suffix, error);
        size += error ? 0 : part;
    }
    return size;
}

// The system's reason is the clearer one when there is one ("File too large", "No space left
// on device"); SQLite's own message otherwise.
core::Outcome SessionWriter::Stop() {
    if (m_failure) {
        const int systemError = m_db.SystemError();
        std::string reason = systemError != 0 ? std::strerror(systemError) : m_db.Error();
        if (reason.empty()) {
            reason = "write failed";
        }
        m_failure = core::Outcome::Failure(std::move(reason), systemError);
    }
    if (m_db.IsOpen()) {
        m_db.Execute("ROLLBACK;");
    }
    Finish();
    return m_failure;
}

// A file made by Create that never held a session goes again: no reader would take it.
core::Outcome SessionWriter::Discard() {
    core::Outcome failure = Stop();
    RemoveSessionFile(m_path);
    return failure;
}

}  // namespace telvix::session
