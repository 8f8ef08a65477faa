#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "session/BatchFiller.h"
#include "session/EventBatch.h"
#include "session/SessionEventSink.h"
#include "session/SessionFormat.h"
#include "session/SessionWriter.h"

namespace telvix::session {

// A SessionWriter on a thread of its own, so that the thread that receives and decodes only
// hands over chunks, the frames' texts (with a key frame's state now and then) and the other
// events' lines: making the frames' lines and storing everything (SQLite's statements, the
// write-ahead log, its checkpoints) are done on the writer's thread.
//
// What is added between two Commit calls is one batch; Commit hands it to the thread, which
// writes each batch, in order, in one transaction as soon as it has it. The owner calls Commit
// every kCommitPeriod, as it would the writer's own. The thread runs at a lower priority than
// the rest of the program, so that receiving does not wait for the file while it keeps up. A
// failure on the thread stops the recording for good: the next Commit returns its reason. Close
// writes everything handed over and finishes the file before it returns. Should the thread fall
// behind by kMaxQueuedBytes, Commit waits for it rather than lose anything or grow without bound.
class SessionWriterThread final : public SessionEventSink {
  public:
    static constexpr std::size_t kMaxQueuedBytes = std::size_t{64} << 20;

    // `maxQueuedBytes`: how far the thread may fall behind before Commit waits for it.
    explicit SessionWriterThread(std::size_t maxQueuedBytes = kMaxQueuedBytes)
        : m_maxQueuedBytes(maxQueuedBytes) {}
    ~SessionWriterThread() override;
    SessionWriterThread(const SessionWriterThread&) = delete;
    SessionWriterThread& operator=(const SessionWriterThread&) = delete;

    // Creates the file on the calling thread (so a file that cannot be made is told at once),
    // then starts the thread. `maxSize` as SessionWriter::SetMaxSize, `existing` as
    // SessionWriter::Create.
    core::Outcome Create(const std::string& path, const std::vector<MetadataEntry>& metadata,
                         std::uint64_t maxSize, ExistingFile existing = ExistingFile::Refuse);
    // After a failed Create: as SessionWriter::Refused.
    bool Refused() const { return m_writer.Refused(); }

    void AddChunk(Chunk chunk);
    void AddFrame(std::chrono::nanoseconds mono, const core::FrameEvent& event) override;
    void AddEvent(std::chrono::nanoseconds mono, std::chrono::nanoseconds wall,
                  std::string_view kind, std::string json) override;

    // Hands what was added since the last call to the thread. The reason once the recording
    // has stopped (a failure on the thread, seen here at the latest one period after it).
    core::Outcome Commit();
    // Writes everything handed over, closes the file and ends the thread; the reason when
    // anything failed. Nothing when not recording.
    core::Outcome Close();

    // Started and no failure seen yet.
    bool Recording() const { return m_recording; }
    const std::string& Path() const { return m_writer.Path(); }
    // The file with its write-ahead log as the thread last committed it.
    std::uint64_t FileSize() const { return m_writer.FileSize(); }

  private:
    void StartThread();
    static void LowerPriority();
    EventBatch TakeSpare();
    void KeepSpare(std::vector<EventBatch>& batches);
    void HandOver(std::unique_lock<std::mutex>& lock);
    void Run();
    core::Outcome Write(const std::vector<EventBatch>& batches);
    void TakeFailure();

    // Touched by the thread alone between Create and the end of Close.
    SessionWriter m_writer;
    // The owner's: what is being added, and what it knows of the recording.
    BatchFiller m_filling;
    bool m_recording = false;
    // Why the recording stopped, as the owner has seen it.
    core::Outcome m_stopped;

    const std::size_t m_maxQueuedBytes;

    // Shared, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_drained;
    std::vector<EventBatch> m_queued;
    std::size_t m_queuedBytes = 0;
    // Batches written and emptied, their storage kept for the owner to fill again.
    std::vector<EventBatch> m_spare;
    bool m_stopping = false;
    bool m_failed = false;
    core::Outcome m_failure;

    std::thread m_thread;
};

}  // namespace telvix::session
