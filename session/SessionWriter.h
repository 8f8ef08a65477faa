#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/result/Outcome.h"
#include "session/BatchFiller.h"
#include "session/EventBatch.h"
#include "session/NewSessionFile.h"
#include "session/SessionEventSink.h"
#include "session/SessionFormat.h"
#include "session/SqliteDatabase.h"
#include "session/StoredFrameLines.h"

namespace telvix::session {

// Records a session file. Chunks and events are kept in memory and written by Commit, in one
// transaction, which the owner calls every kCommitPeriod from its own timer: no thread of its
// own, and a crash loses at most what came since the last commit. The first failure (a full
// disk, a file grown past its limit) stops the recording for good: that call and every later one
// return its reason; the owner reports it and carries on with everything else.
class SessionWriter final : public SessionEventSink {
  public:
    SessionWriter() = default;
    ~SessionWriter() override;
    SessionWriter(const SessionWriter&) = delete;
    SessionWriter& operator=(const SessionWriter&) = delete;

    // Creates the file with the given metadata and the format version, made afresh as
    // MakeSessionFile makes it: a file that is there is refused, or with ExistingFile::Replace
    // replaced. The reason when it cannot; a file made here that could then not be written (a
    // full disk, the file size limit) is removed again.
    core::Outcome Create(const std::string& path, const std::vector<MetadataEntry>& metadata,
                         ExistingFile existing = ExistingFile::Refuse);
    // After a failed Create: the file could not be made at all (one is there, no such folder,
    // no permission), rather than made and then not written.
    bool Refused() const { return m_refused; }
    // Bounds the database: before a commit that would leave more than this in use, the oldest
    // chunks (and the events of their time) are dropped, and the metadata says how much went.
    // Each commit is folded back from the log, which is then empty: the file is all there is
    // on disk. 0: none.
    void SetMaxSize(std::uint64_t bytes) { m_maxSize = bytes; }

    void AddChunk(Chunk chunk);
    void AddFrame(std::chrono::nanoseconds mono, const core::FrameEvent& event) override;
    void AddEvent(std::chrono::nanoseconds mono, std::chrono::nanoseconds wall,
                  std::string_view kind, std::string json) override;

    // Writes everything added since the last commit. The reason once the recording has stopped.
    core::Outcome Commit();
    // Writes a batch gathered elsewhere, in one transaction, as Commit writes what was added.
    core::Outcome Write(const EventBatch& batch);
    // Commits and closes the file; the reason when anything failed. Nothing when not recording.
    core::Outcome Close();

    // Open and not failed.
    bool Recording() const { return m_db.IsOpen() && m_failure; }
    const std::string& Path() const { return m_path; }
    // The size in bytes of the file on disk with its write-ahead log, as last committed (the
    // log is empty then, unless a reader held it back).
    std::uint64_t FileSize() const;

  private:
    bool WriteRows(const EventBatch& batch);
    bool FoldLog();
    SqliteStatement& Prepared(std::unique_ptr<SqliteStatement>& statement, const char* sql);
    void Finish();
    bool EnforceMaxSize(std::int64_t reserve);
    static std::int64_t RowBytes(const EventBatch& batch);
    bool DropOldest(std::int64_t count);
    std::int64_t UsedBytes();
    core::Outcome Stop();
    core::Outcome Discard();

    SqliteDatabase m_db;
    std::string m_path;
    // Why the recording stopped; a success while it runs.
    core::Outcome m_failure;
    bool m_refused = false;
    std::uint64_t m_maxSize = 0;
    BatchFiller m_pending;
    StoredFrameLines m_frameLines;
    // Prepared once for the whole recording, not at every commit.
    std::unique_ptr<SqliteStatement> m_insertChunk;
    std::unique_ptr<SqliteStatement> m_insertEvent;
};

}  // namespace telvix::session
