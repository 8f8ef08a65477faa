/*
 * Keeps the undelivered texts in memory and mirrors them in append-only segment files, which are
 * removed only whole and from the oldest end. Open must succeed before Append: it rebuilds
 * m_pending, m_nextId and m_diskBytes from the directory and starts a fresh segment. Append writes
 * to disk first and then to memory, and drops old segments when the total passes the bound.
 * Delivered and dropped ids both move m_delivered forward, which the marks file carries to the
 * next run. The methods share their state without a lock, so calls must not overlap.
 */
#include "publish/DiskQueue.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

namespace telvix::publish {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kSmallestSegment = 4096;
constexpr std::uint64_t kLargestSegment = 8u << 20;
constexpr const char* kSegmentSuffix = ".seg";
constexpr const char* kMarksFile = "delivered";

// Dropping whole segments keeps at least 15/16 of the bound while full.
std::uint64_t SegmentBytesFor(std::uint64_t maxBytes) {
    // A bound of 1 MiB gives segments of 64 KiB; one of 32 KiB would give 2048 bytes and is raised
    // to 4096.
    return std::clamp(maxBytes / 16, kSmallestSegment, kLargestSegment);
}

bool ParseNumber(std::string_view text, std::uint64_t& value) {
    // Digits must fill the text, so "12x" is refused; value may have been changed even then and
    // counts only when the result is true.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // A write may take fewer bytes than asked, so the rest is offered again. After a failure
        // errno is still that of the write, for the caller to report.
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

DiskQueue::DiskQueue(fs::path directory, std::uint64_t maxBytes)
    : m_directory(std::move(directory)),
      m_maxBytes(maxBytes),
      m_segmentBytes(SegmentBytesFor(maxBytes)) {}

core::Outcome DiskQueue::Open() {
    std::error_code error;
    fs::create_directories(m_directory, error);
    if (error) {
        return core::Outcome::Failure(
            "cannot create '" + m_directory.string() + "': " + error.message(), error.value());
    }
    // Loading works out m_nextId, which names the segment started next.
    if (core::Outcome loaded = Load(); !loaded) {
        return loaded;
    }
    // Never append to a segment of an earlier run: its last line may have been cut short.
    return StartSegment();
}

DiskQueue::~DiskQueue() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

core::Outcome DiskQueue::Load() {
    ReadMarks(m_delivered);
    // Ids go on after the delivered ones even when no segment is left: marks of "40 3" make the
    // next id 41. LoadSegment raises this further for each higher id it finds.
    m_nextId = m_delivered + 1;
    std::vector<fs::path> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_directory, error)) {
        if (entry.path().extension() == kSegmentSuffix) {
            files.push_back(entry.path());
        }
    }
    if (error) {
        return core::Outcome::Failure(
            "cannot read '" + m_directory.string() + "': " + error.message(), error.value());
    }
    // Zero-padded names sort by first id.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        LoadSegment(file, m_delivered);
    }
    RemoveDeliveredSegments();
    return core::Outcome::Ok();
}

void DiskQueue::LoadSegment(const fs::path& file, std::uint64_t delivered) {
    Segment segment;
    if (!ParseNumber(file.stem().string(), segment.firstId)) {
        return;
    }
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (in.eof()) {
            break;  // no line break: cut short when the program was killed
        }
        // Only the first space separates, so the text may contain more of them.
        const std::size_t space = line.find(' ');
        std::uint64_t id = 0;
        if (space == std::string::npos ||
            !ParseNumber(std::string_view(line).substr(0, space), id)) {
            continue;
        }
        segment.lastId = id;
        m_nextId = std::max(m_nextId, id + 1);
        // A segment stays until its last record is delivered, so it can hold older ones: with 17
        // delivered, a file of 15 to 20 brings back 18, 19 and 20.
        if (id > delivered) {
            m_pending.push_back(Record{id, line.substr(space + 1)});
        }
    }
    std::error_code error;
    segment.bytes = fs::file_size(file, error);
    // On an error file_size returns the largest value, which would ruin the sum.
    if (error) {
        segment.bytes = 0;
    }
    m_diskBytes += segment.bytes;
    m_segments.push_back(segment);
}

void DiskQueue::ReadMarks(std::uint64_t& delivered) {
    std::ifstream in(m_directory / kMarksFile);
    std::uint64_t dropped = 0;
    if (in >> delivered >> dropped) {
        m_dropped = dropped;
    } else {
        // Without readable marks nothing counts as delivered, so every whole record on disk
        // becomes pending again.
        delivered = 0;
    }
}

// Written aside and renamed over the old file, so that a kill leaves one or the other.
core::Outcome DiskQueue::WriteMarks() {
    const fs::path target = m_directory / kMarksFile;
    const fs::path temporary = m_directory / (std::string(kMarksFile) + ".new");
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << m_delivered << ' ' << m_dropped << '\n';
        // Flushing here brings a full disk to light before the rename; the closing stream would
        // hide it.
        if (!out.flush()) {
            return Failure("cannot write '" + temporary.string() + "'", errno);
        }
    }
    std::error_code error;
    fs::rename(temporary, target, error);
    if (error) {
        return core::Outcome::Failure("cannot write '" + target.string() + "': " + error.message(),
                                      error.value());
    }
    return core::Outcome::Ok();
}

fs::path DiskQueue::SegmentPath(std::uint64_t firstId) const {
    std::string name = std::to_string(firstId);
    // The largest 64-bit id has 20 digits, so 41 gets 18 zeros in front and name order equals id
    // order.
    name.insert(0, 20 - std::min<std::size_t>(20, name.size()), '0');
    return m_directory / (name + kSegmentSuffix);
}

core::Outcome DiskQueue::StartSegment() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    // A file of this name holds no whole record (the next id would be past it): at most a line
    // cut short by a kill, which the new records must not follow.
    const fs::path path = SegmentPath(m_nextId);
    // If this fails m_fd is -1, and later calls of Append report that the queue is not open.
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        return Failure("cannot create '" + path.string() + "'", errno);
    }
    // Load may already have listed this file, for instance when the earlier run appended nothing.
    // Its entry is reset, since a second one would stand for the same file.
    if (!m_segments.empty() && m_segments.back().firstId == m_nextId) {
        m_diskBytes -= std::min(m_diskBytes, m_segments.back().bytes);
        m_segments.back() = Segment{m_nextId, 0, 0};
        return core::Outcome::Ok();
    }
    m_segments.push_back(Segment{m_nextId, 0, 0});
    return core::Outcome::Ok();
}

core::Outcome DiskQueue::Append(std::string_view text) {
    if (m_fd < 0) {
        return core::Outcome::Failure("the queue in '" + m_directory.string() + "' is not open");
    }
    // Checked before the write, so a record is never split and a segment may pass its size by part
    // of one record.
    if (m_segments.back().bytes >= m_segmentBytes) {
        if (core::Outcome started = StartSegment(); !started) {
            return started;
        }
    }
    const std::uint64_t id = m_nextId;
    std::string line = std::to_string(id);
    line += ' ';
    line += text;
    line += '\n';
    if (!WriteAll(m_fd, line)) {
        return Failure("cannot write to '" + SegmentPath(m_segments.back().firstId).string() + "'",
                       errno);
    }
    // Reached only when the whole line is written; a failed text uses up no id and does not become
    // pending.
    ++m_nextId;
    m_segments.back().lastId = id;
    m_segments.back().bytes += line.size();
    m_diskBytes += line.size();
    m_pending.push_back(Record{id, std::string(text)});
    return DropOldestBeyondBound();
}

core::Outcome DiskQueue::DropOldestBeyondBound() {
    if (m_diskBytes <= m_maxBytes) {
        return core::Outcome::Ok();
    }
    std::uint64_t droppedNow = 0;
    while (m_diskBytes > m_maxBytes) {
        // The only segment is the one being written to. Starting another lets it be removed, so a
        // text larger than the whole bound is itself dropped at once.
        if (m_segments.size() == 1) {
            if (core::Outcome started = StartSegment(); !started) {
                return started;
            }
        }
        // A copy, because lastId is still needed after the entry is popped.
        const Segment oldest = m_segments.front();
        // Delivered records have left m_pending already and are not counted: of a segment 1 to 10
        // with 4 delivered, 6 are dropped.
        while (!m_pending.empty() && m_pending.front().id <= oldest.lastId) {
            m_pending.pop_front();
            ++droppedNow;
        }
        RemoveSegment(oldest);
        m_segments.pop_front();
        // Marks the dropped ids as done, so a late MarkDelivered for them returns early. An empty
        // segment has lastId 0, hence the max.
        m_delivered = std::max(m_delivered, oldest.lastId);
    }
    m_dropped += droppedNow;
    return WriteMarks();
}

core::Outcome DiskQueue::MarkDelivered(std::uint64_t id) {
    if (id <= m_delivered) {
        return core::Outcome::Ok();
    }
    m_delivered = id;
    while (!m_pending.empty() && m_pending.front().id <= id) {
        m_pending.pop_front();
    }
    // The marks go first: after a kill in between, the next Load recognises the leftover files as
    // delivered.
    core::Outcome marked = WriteMarks();
    RemoveDeliveredSegments();
    return marked;
}

// Every segment but the one written to goes once its last record was delivered.
void DiskQueue::RemoveDeliveredSegments() {
    // With segments 1 to 10, 11 to 20 and a current one, delivery up to 15 removes just the first.
    while (m_segments.size() > 1 && m_segments.front().lastId <= m_delivered) {
        RemoveSegment(m_segments.front());
        m_segments.pop_front();
    }
}

void DiskQueue::RemoveSegment(const Segment& segment) {
    std::error_code error;
    fs::remove(SegmentPath(segment.firstId), error);
    // The min keeps the unsigned sum from wrapping below zero.
    m_diskBytes -= std::min(m_diskBytes, segment.bytes);
}

core::Outcome DiskQueue::Failure(const std::string& what, int error) {
    // A failed stream need not set errno; EIO then keeps the message from naming a success.
    const int reason = error != 0 ? error : EIO;
    return core::Outcome::Failure(what + ": " + std::strerror(reason), reason);
}

}  // namespace telvix::publish
