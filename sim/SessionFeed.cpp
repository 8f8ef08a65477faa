#include "sim/SessionFeed.h"

#include <deque>
#include <limits>
#include "core/result/Outcome.h"
#include "session/SessionReader.h"

#include "replay/ChunkCursor.h"

namespace telvix::sim {

namespace {

// Chunks read from the file at a time: a few hundred kilobytes at most.
constexpr std::size_t kBatchChunks = 1024;

class SessionStream : public ReplaySource {
  public:
    // False when the file is no session or its first chunks cannot be read, so that a file
    // that is no use is told before anything is played.
    bool Open(const std::string& path) {
        if (const core::Outcome opened = m_reader.Open(path); !opened) {
            m_error = opened.Text();
            return false;
        }
        return ReadBatch();
    }
    bool Damaged() const { return m_reader.Failure() == session::OpenFailure::Damaged; }

    std::optional<TimedBytes> Next() override {
        if (m_batch.empty() && !m_ended) {
            ReadBatch();
        }
        if (m_batch.empty()) {
            return std::nullopt;
        }
        TimedBytes chunk = std::move(m_batch.front());
        m_batch.pop_front();
        return chunk;
    }
    bool Timed() const override { return true; }
    std::string Error() const override { return m_error; }

  private:
    bool ReadBatch() {
        std::size_t taken = 0;
        const bool read =
            m_cursor.ReadUntil(std::chrono::nanoseconds::max(), [&](const session::Chunk& chunk) {
                if (taken == kBatchChunks) {
                    return false;
                }
                ++taken;
                if (chunk.direction == session::Direction::Received) {
                    m_batch.push_back(
                        {chunk.mono, std::string(chunk.bytes.begin(), chunk.bytes.end())});
                }
                return true;
            });
        m_ended = !read || taken < kBatchChunks;
        if (!read) {
            m_error = m_reader.Error();
        }
        return read;
    }

    session::SessionReader m_reader;
    replay::ChunkCursor m_cursor{m_reader};
    std::deque<TimedBytes> m_batch;
    bool m_ended = false;
    std::string m_error;
};

}  // namespace

std::unique_ptr<ReplaySource> OpenSessionReplay(const std::string& path, ReplayRefusal& refusal) {
    auto stream = std::make_unique<SessionStream>();
    if (!stream->Open(path)) {
        refusal = {stream->Error(), stream->Damaged()};
        return nullptr;
    }
    return stream;
}

}  // namespace telvix::sim
