#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result/Outcome.h"

namespace telvix::publish {

// A bounded first-in first-out queue of texts on disk that survives a restart of the program:
// what was appended and not yet marked delivered is pending again after reopening. Past the
// bound the oldest texts are dropped, a segment at a time, and counted.
//
// The directory holds segment files named after their first record's id, lines "ID TEXT", and
// a file "delivered" with the last delivered id and the number dropped so far. Texts must not
// contain line breaks (JSON from nlohmann::json::dump never does). Writes are not synced: a
// killed program loses nothing, a power cut may lose the last records written.
class DiskQueue {
  public:
    struct Record {
        std::uint64_t id = 0;
        std::string text;
    };

    // Touches nothing yet: Open does.
    DiskQueue(std::filesystem::path directory, std::uint64_t maxBytes);
    ~DiskQueue();
    DiskQueue(const DiskQueue&) = delete;
    DiskQueue& operator=(const DiskQueue&) = delete;

    // Creates the directory, or reads what an earlier run left in it, and starts a segment.
    core::Outcome Open();

    // The id the next appended text gets: one more than the last one, across restarts.
    std::uint64_t NextId() const { return m_nextId; }
    // Appends a text under NextId(); the reason when it, or dropping the oldest to keep within
    // the bound, could not be written.
    core::Outcome Append(std::string_view text);
    // Everything up to `id` has been delivered: it leaves Pending() and the disk. The reason
    // when that could not be noted on disk (it would be pending again after a restart).
    core::Outcome MarkDelivered(std::uint64_t id);

    // Undelivered records, oldest first.
    const std::deque<Record>& Pending() const { return m_pending; }
    // Records dropped to keep within the bound since the queue was created.
    std::uint64_t Dropped() const { return m_dropped; }
    // Bytes the segment files take now.
    std::uint64_t DiskBytes() const { return m_diskBytes; }

  private:
    struct Segment {
        std::uint64_t firstId = 0;
        std::uint64_t lastId = 0;  // 0 while empty
        std::uint64_t bytes = 0;
    };

    core::Outcome Load();
    void LoadSegment(const std::filesystem::path& file, std::uint64_t delivered);
    void ReadMarks(std::uint64_t& delivered);
    core::Outcome WriteMarks();
    core::Outcome StartSegment();
    core::Outcome DropOldestBeyondBound();
    void RemoveDeliveredSegments();
    void RemoveSegment(const Segment& segment);
    std::filesystem::path SegmentPath(std::uint64_t firstId) const;
    static core::Outcome Failure(const std::string& what, int error);

    std::filesystem::path m_directory;
    std::uint64_t m_maxBytes;
    std::uint64_t m_segmentBytes;
    std::deque<Segment> m_segments;  // oldest first; the last one is written to
    std::deque<Record> m_pending;
    std::uint64_t m_nextId = 1;
    std::uint64_t m_delivered = 0;
    std::uint64_t m_dropped = 0;
    std::uint64_t m_diskBytes = 0;
    int m_fd = -1;  // the last segment, open for appending
};

}  // namespace telvix::publish
