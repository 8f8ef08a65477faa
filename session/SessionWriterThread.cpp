#include "session/SessionWriterThread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <utility>

namespace telvix::session {

// A failure here was told by a Commit or Close before, or has nobody left to tell.
SessionWriterThread::~SessionWriterThread() {
    static_cast<void>(Close());
}

core::Outcome SessionWriterThread::Create(const std::string& path,
                                          const std::vector<MetadataEntry>& metadata,
                                          std::uint64_t maxSize, ExistingFile existing) {
    // A recording still running is ended first; what became of it was the owner's to ask.
    static_cast<void>(Close());
    m_writer.SetMaxSize(maxSize);
    if (core::Outcome created = m_writer.Create(path, metadata, existing); !created) {
        m_stopped = created;
        return created;
    }
    m_stopped = core::Outcome::Ok();
    m_failure = core::Outcome::Ok();
    m_failed = false;
    m_stopping = false;
    m_queuedBytes = 0;
    m_recording = true;
    StartThread();
    return core::Outcome::Ok();
}

// The thread takes no signals: a program that waits for its stop signals on its own thread
// (telvix-cli monitor) must not have them delivered here, where their default would end it.
void SessionWriterThread::StartThread() {
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    m_thread = std::thread(&SessionWriterThread::Run, this);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void SessionWriterThread::AddChunk(Chunk chunk) {
    if (m_recording) {
        m_filling.AddChunk(std::move(chunk));
    }
}

void SessionWriterThread::AddFrame(std::chrono::nanoseconds mono, const core::FrameEvent& event) {
    if (m_recording) {
        m_filling.AddFrame(mono, event);
    }
}

void SessionWriterThread::AddEvent(std::chrono::nanoseconds mono, std::chrono::nanoseconds wall,
                                   std::string_view kind, std::string json) {
    if (m_recording) {
        m_filling.AddEvent(mono, wall, kind, json);
    }
}

core::Outcome SessionWriterThread::Commit() {
    if (!m_recording) {
        return m_stopped ? core::Outcome::Failure("not recording") : m_stopped;
    }
    std::unique_lock lock(m_mutex);
    if (m_failed) {
        TakeFailure();
        return m_stopped;
    }
    HandOver(lock);
    return core::Outcome::Ok();
}

// A full queue waits until the thread has written some of it, or failed.
void SessionWriterThread::HandOver(std::unique_lock<std::mutex>& lock) {
    if (m_filling.Empty()) {
        return;
    }
    m_drained.wait(lock, [this] { return m_queuedBytes < m_maxQueuedBytes || m_failed; });
    EventBatch batch = m_filling.Take(TakeSpare());
    m_queuedBytes += batch.Bytes();
    m_queued.push_back(std::move(batch));
    m_wake.notify_one();
}

core::Outcome SessionWriterThread::Close() {
    if (!m_thread.joinable()) {
        return m_stopped;
    }
    {
        std::unique_lock lock(m_mutex);
        if (!m_failed) {
            HandOver(lock);
        }
        m_stopping = true;
        m_wake.notify_one();
    }
    m_thread.join();
    m_filling = {};
    m_spare.clear();
    if (m_failed) {
        TakeFailure();
    }
    m_recording = false;
    return m_stopped;
}

// A batch written before, whose storage has grown to the line's pace; a new one when none is
// free. Memory the system gives a process anew costs a page fault per page, which under a flood
// came to more than the copying itself.
EventBatch SessionWriterThread::TakeSpare() {
    if (m_spare.empty()) {
        return {};
    }
    EventBatch spare = std::move(m_spare.back());
    m_spare.pop_back();
    return spare;
}

void SessionWriterThread::TakeFailure() {
    m_stopped = m_failure;
    m_recording = false;
    m_filling = {};
}

// Every batch written is kept for filling again: no more are ever in use than the queue's
// bound allows, so what a flood once took is held, and reused, until the recording ends.
void SessionWriterThread::KeepSpare(std::vector<EventBatch>& batches) {
    for (EventBatch& batch : batches) {
        m_spare.push_back(std::move(batch));
    }
}

// The writing gives way to the threads that receive and show: it only has to keep up on
// average (the queue takes the bursts), and on a machine with two cores a file written at the
// same priority took the CPU from the link's reading under a flood, a tenth of its rate.
// Linux gives each thread a niceness of its own. A system that refuses leaves it as it was.
void SessionWriterThread::LowerPriority() {
    constexpr int kWritingNiceness = 10;
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kWritingNiceness);
}

// Writes everything queued when it wakes; once stopping, what it took is the last of it (Close
// hands the last batch over before it says stop), and the file is closed.
void SessionWriterThread::Run() {
    LowerPriority();
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return !m_queued.empty() || m_stopping; });
        std::vector<EventBatch> batches = std::exchange(m_queued, {});
        const bool stopping = m_stopping;
        lock.unlock();
        std::size_t bytes = 0;
        for (const EventBatch& batch : batches) {
            bytes += batch.Bytes();
        }
        core::Outcome written = Write(batches);
        if (stopping) {
            // The writer keeps its first failure: Close returns it again when writing failed.
            written = m_writer.Close();
        }
        lock.lock();
        m_queuedBytes -= bytes;
        KeepSpare(batches);
        if (!written && !m_failed) {
            m_failed = true;
            m_failure = written;
        }
        m_drained.notify_all();
        if (stopping) {
            return;
        }
    }
}

// Each batch in a transaction of its own, as the owner's commits would have been, so that a
// thread that has fallen behind keeps its catching up in the same steps.
core::Outcome SessionWriterThread::Write(const std::vector<EventBatch>& batches) {
    for (const EventBatch& batch : batches) {
        if (core::Outcome written = m_writer.Write(batch); !written) {
            return written;
        }
    }
    return core::Outcome::Ok();
}

}  // namespace telvix::session
