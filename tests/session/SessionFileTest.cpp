/*
 * Records sessions with a SessionWriter and reads them back with a SessionReader, checking both
 * what survives and how failures are reported. A test creates a file, adds chunks and events, and
 * commits or closes before it expects a reader to find them. Because NumberedChunk builds the same
 * chunk again from its number and size, most checks rebuild the expected data and need no kept
 * copy. The later tests push the file against a size limit, first one set on the process and then
 * the writer's own maximum.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "session/SessionReader.h"
#include "session/SessionWriter.h"
#include "tests/outcome-support/Succeeded.h"
#include "tests/session/SessionTestSupport.h"

namespace telvix::session {
namespace {

using test::ChildOutcome;
using test::NumberedChunk;
using test::RunWithFileSizeLimit;
using test::TempFolder;

// Collects the chunks from the given time on, by default from zero. A failed read is a non-fatal
// failure, so the caller still gets whatever was read before it.
std::vector<Chunk> ReadAll(SessionReader& reader, std::chrono::nanoseconds from = {}) {
    std::vector<Chunk> chunks;
    EXPECT_TRUE(reader.ForEachChunk(from, [&chunks](const Chunk& chunk) {
        chunks.push_back(chunk);
        return true;
    })) << reader.Error();
    return chunks;
}

// Both times count, so the right bytes stored at the wrong time are no match.
bool SameChunk(const Chunk& a, const Chunk& b) {
    return a.mono == b.mono && a.wall == b.wall && a.direction == b.direction && a.bytes == b.bytes;
}

TEST(SessionFile, ReadsBackMetadataChunksAndEventCounts) {
    TempFolder folder;
    const std::string path = folder.File("drive.telvix");
    SessionWriter writer;
    // The comma, quotes and line break in the notes must come back unchanged.
    ASSERT_TRUE(Succeeded(
        writer.Create(path, {{key::kPort, "/dev/ttyUSB0"}, {key::kNotes, "kurz, \"A\"\n"}})));
    std::vector<Chunk> written;
    for (int i = 0; i < 50; ++i) {
        written.push_back(NumberedChunk(i, 1 + i % 13));
        writer.AddChunk(written.back());
        // Events fall on chunks 9, 19, 29, 39 and 49; number 19 is the CRC error, which leaves the
        // four frames expected below.
        if (i % 10 == 9) {
            writer.AddEvent(written.back().mono, written.back().wall,
                            i == 19 ? "crc_error" : "frame", "{}");
            ASSERT_TRUE(writer.Commit());
        }
    }
    // Added after the last commit, at chunk 49, so the reply is counted below only if Close stores
    // what is still pending.
    writer.AddEvent(written.back().mono, written.back().wall, "reply", "{}");
    ASSERT_TRUE(Succeeded(writer.Close()));
    EXPECT_FALSE(std::filesystem::exists(path + "-wal")) << "a closed session is one file";

    SessionReader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.Error();
    // The test never passes a format version: the writer must record it by itself.
    EXPECT_EQ(reader.MetadataValue(key::kFormatVersion), std::to_string(kFormatVersion));
    EXPECT_EQ(reader.MetadataValue(key::kPort), "/dev/ttyUSB0");
    EXPECT_EQ(reader.MetadataValue(key::kNotes), "kurz, \"A\"\n");
    const std::vector<Chunk> read = ReadAll(reader);
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_TRUE(SameChunk(read[i], written[i])) << "chunk " << i;
    }
    // A start between two chunks begins at the next one: chunks are 10 ms apart, so 305 ms gives
    // the chunk at 310 ms.
    const std::vector<Chunk> later = ReadAll(reader, std::chrono::milliseconds(305));
    ASSERT_FALSE(later.empty());
    EXPECT_EQ(later.front().mono, std::chrono::milliseconds(310));

    const std::optional<SessionSummary> summary = reader.Summary();
    ASSERT_TRUE(summary) << reader.Error();
    EXPECT_EQ(summary->chunks, 50);
    EXPECT_EQ(summary->frames, 4);
    EXPECT_EQ(summary->crcErrors, 1);
    EXPECT_EQ(summary->replies, 1);
    // Fifty chunks have 49 gaps of 10 ms, hence 490 ms.
    EXPECT_EQ(summary->lastMono - summary->firstMono, std::chrono::milliseconds(490));
    const auto span = reader.TimeSpan();
    ASSERT_TRUE(span);
    EXPECT_EQ(span->first, summary->firstMono);
    EXPECT_EQ(span->second, summary->lastMono);
}

// What a crash leaves: everything committed, nothing of what came after.
TEST(SessionFile, ReaderSeesCommittedChunksOnlyWhileRecording) {
    TempFolder folder;
    const std::string path = folder.File("live.telvix");
    SessionWriter writer;
    ASSERT_TRUE(writer.Create(path, {}));
    for (int i = 0; i < 5; ++i) {
        writer.AddChunk(NumberedChunk(i));
    }
    ASSERT_TRUE(writer.Commit());
    for (int i = 5; i < 8; ++i) {
        writer.AddChunk(NumberedChunk(i));
    }
    SessionReader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.Error();
    // Chunks 5 to 7 are added but not committed, so five are visible. The same open reader must
    // then see all eight after the commit, without being reopened.
    EXPECT_EQ(ReadAll(reader).size(), 5u);
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(ReadAll(reader).size(), 8u);
}

TEST(SessionFile, CreatingReplacesAnEarlierFile) {
    TempFolder folder;
    const std::string path = folder.File("again.telvix");
    for (int run = 0; run < 2; ++run) {
        SessionWriter writer;
        ASSERT_TRUE(writer.Create(path, {}, ExistingFile::Replace));
        // Each run writes a different chunk, so a file left from run 0, or one appended to, would
        // fail the checks for a single chunk 1.
        writer.AddChunk(NumberedChunk(run));
        ASSERT_TRUE(writer.Close());
    }
    SessionReader reader;
    ASSERT_TRUE(reader.Open(path));
    const std::vector<Chunk> chunks = ReadAll(reader);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_TRUE(SameChunk(chunks[0], NumberedChunk(1)));
}

TEST(SessionFile, AFolderThatCannotHoldTheFileIsReportedAtOnce) {
    SessionWriter writer;
    const core::Outcome created = writer.Create("/nonexistent-folder/x.telvix", {});
    EXPECT_FALSE(created);
    EXPECT_EQ(created.Error(), ENOENT);
    EXPECT_EQ(created.Text(), std::strerror(ENOENT));
    EXPECT_TRUE(writer.Refused());
    EXPECT_FALSE(writer.Recording());
}

// A file size limit makes writes fail with EFBIG, as a full disk fails them; the recording
// must stop with the reason, and the file keep what was committed before. Runs in a child
// process, whose limit does not touch the test runner.
TEST(SessionFile, AWriteFailureStopsTheRecordingWithItsReason) {
    TempFolder folder;
    const std::string path = folder.File("full.telvix");
    const ChildOutcome outcome = RunWithFileSizeLimit(256 * 1024, [&] {
        SessionWriter writer;
        int committed = 0;
        core::Outcome failure = writer.Create(path, {});
        // Here failure holds the latest outcome and is true while all goes well, starting with
        // that of Create. 4000 chunks of 512 bytes are about 2 MB, far past the 256 KiB limit, so
        // a commit fails before the loop runs out.
        for (int i = 0; i < 4000 && failure; ++i) {
            writer.AddChunk(NumberedChunk(i, 512));
            if (i % 20 == 19) {
                failure = writer.Commit();
                // Counts chunks up to the last successful commit: success at i = 39 gives 40, and
                // a later failure leaves it at 40.
                committed = failure ? i + 1 : committed;
            }
        }
        // Closing a stopped recording tells its reason again.
        const core::Outcome closed = writer.Close();
        // The child's variables are lost to the parent, so the results travel as text: count,
        // error number and reason, such as "40|27|File too large".
        return ChildOutcome{!writer.Recording() && !failure && closed.Text() == failure.Text(),
                            std::to_string(committed) + "|" + std::to_string(failure.Error()) +
                                "|" + failure.Text()};
    });
    const std::string& report = outcome.report;
    ASSERT_TRUE(outcome.succeeded) << "still recording, or the reason lost: " << report;
    const std::size_t bar = report.find('|');
    const std::size_t secondBar = report.find('|', bar + 1);
    ASSERT_NE(secondBar, std::string::npos);
    EXPECT_EQ(report.substr(bar + 1, secondBar - bar - 1), std::to_string(EFBIG));
    EXPECT_EQ(report.substr(secondBar + 1), std::strerror(EFBIG));
    const int committed = std::stoi(report.substr(0, bar));
    // With nothing committed, the check that earlier commits survive would prove nothing.
    EXPECT_GT(committed, 0);

    SessionReader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.Error();
    const std::vector<Chunk> chunks = ReadAll(reader);
    // The count is a lower bound: the file may hold more than the writer reported as committed,
    // but what it holds must run unbroken from chunk 0.
    EXPECT_GE(chunks.size(), static_cast<std::size_t>(committed));
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        EXPECT_TRUE(SameChunk(chunks[i], NumberedChunk(static_cast<int>(i), 512)));
    }
}

TEST(SessionFile, MaxSizeDropsTheOldestChunksAndSaysSo) {
    TempFolder folder;
    const std::string path = folder.File("bounded.telvix");
    constexpr std::uint64_t kMaxSize = 256 * 1024;
    constexpr int kChunks = 3000;  // about 1.5 MB of bytes
    SessionWriter writer;
    writer.SetMaxSize(kMaxSize);
    ASSERT_TRUE(writer.Create(path, {}));
    for (int i = 0; i < kChunks; ++i) {
        const Chunk chunk = NumberedChunk(i, 500);
        writer.AddChunk(chunk);
        // One frame event per chunk at the chunk's time, so the frames left can be compared with
        // the chunks left.
        writer.AddEvent(chunk.mono, chunk.wall, "frame", "{}");
        if (i % 25 == 24) {
            ASSERT_TRUE(Succeeded(writer.Commit()));
        }
    }
    ASSERT_TRUE(writer.Close());
    // The database's pages, freed ones reused, stay near the bound.
    EXPECT_LT(std::filesystem::file_size(path), kMaxSize + 64 * 1024);

    SessionReader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.Error();
    const std::vector<Chunk> chunks = ReadAll(reader);
    ASSERT_FALSE(chunks.empty());
    ASSERT_LT(chunks.size(), static_cast<std::size_t>(kChunks));
    // Only the oldest may go, so the number missing is also the first number kept. If 400
    // remained, the first would be 2600, with 2600 chunks and 1,300,000 bytes recorded as dropped.
    const int firstKept = kChunks - static_cast<int>(chunks.size());
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        ASSERT_TRUE(SameChunk(chunks[i], NumberedChunk(firstKept + static_cast<int>(i), 500)))
            << "the newest chunks stay, in order";
    }
    EXPECT_EQ(reader.MetadataValue(key::kDroppedChunks), std::to_string(firstKept));
    EXPECT_EQ(reader.MetadataValue(key::kDroppedBytes), std::to_string(firstKept * 500));
    const std::optional<SessionSummary> summary = reader.Summary();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->frames, static_cast<std::int64_t>(chunks.size()))
        << "the events of dropped chunks go with them";
}

}  // namespace
}  // namespace telvix::session
