// The session file written on a thread of its own: everything handed over is in the file, in
// order, once it is closed, however often it was committed and however far the thread fell
// behind; a failure on the thread is told to the owner and stops the recording.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "session/SessionReader.h"
#include "session/SessionWriter.h"
#include "session/SessionWriterThread.h"
#include "tests/outcome-support/Succeeded.h"
#include "tests/session/SessionTestSupport.h"

namespace telvix::session {
namespace {

using test::ChildOutcome;
using test::EventRows;
using test::NumberedChunk;
using test::RunWithFileSizeLimit;
using test::TempFolder;

std::vector<Chunk> ReadAll(SessionReader& reader) {
    std::vector<Chunk> chunks;
    reader.ForEachChunk({}, [&chunks](const Chunk& chunk) {
        chunks.push_back(chunk);
        return true;
    });
    return chunks;
}

struct HandOverCase {
    const char* name;
    int chunks;
    int commitEvery;  // 0: only Close hands the chunks over
    std::size_t maxQueuedBytes;
};

class SessionWriterThreadHandOver : public ::testing::TestWithParam<HandOverCase> {};

// Each chunk comes with a frame whose state tells its number, every fifth also with a CRC
// error: the file must hold them all, in the order they were added, with the very rows that
// the writer itself makes when committed at the same points (key frames included).
TEST_P(SessionWriterThreadHandOver, TheClosedFileHoldsEveryChunkAndEventInOrder) {
    const HandOverCase& param = GetParam();
    // Up to 6,000 commits: what is checked is the order rows arrive in, not their durability.
    TempFolder folder(test::InMemoryBase());
    const std::string path = folder.File("flood.telvix");
    const std::string writtenAlone = folder.File("alone.telvix");
    SessionWriterThread writer(param.maxQueuedBytes);
    SessionWriter alone;
    ASSERT_TRUE(Succeeded(writer.Create(path, {}, 0)));
    ASSERT_TRUE(Succeeded(alone.Create(writtenAlone, {})));
    core::TelemetrySnapshot state;
    int crcErrors = 0;
    for (int i = 0; i < param.chunks; ++i) {
        const Chunk chunk = NumberedChunk(i, 64);
        writer.AddChunk(chunk);
        alone.AddChunk(chunk);
        state.crcErrors = i;
        state.fields[0].value = i * 0.5;
        const std::string text = "S" + std::to_string(i);
        const core::FrameEvent frame{chunk.wall, text, state};
        writer.AddFrame(chunk.mono, frame);
        alone.AddFrame(chunk.mono, frame);
        if (i % 5 == 4) {
            const std::string json =
                R"({"event":"crc_error","crc_errors":)" + std::to_string(++crcErrors) + "}";
            writer.AddEvent(chunk.mono, chunk.wall, "crc_error", json);
            alone.AddEvent(chunk.mono, chunk.wall, "crc_error", json);
        }
        if (param.commitEvery != 0 && i % param.commitEvery == param.commitEvery - 1) {
            ASSERT_TRUE(Succeeded(writer.Commit()));
            ASSERT_TRUE(Succeeded(alone.Commit()));
        }
    }
    ASSERT_TRUE(Succeeded(writer.Close()));
    ASSERT_TRUE(Succeeded(alone.Close()));
    EXPECT_FALSE(writer.Recording());

    const std::vector<test::StoredRow> rows = EventRows(path);
    EXPECT_EQ(rows, EventRows(writtenAlone));
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(param.chunks + crcErrors));
    for (std::size_t i = 0, frame = 0; i < rows.size(); ++i) {
        if (rows[i].kind == "frame") {
            EXPECT_NE(rows[i].json.find(R"("text":"S)" + std::to_string(frame++) + '"'),
                      std::string::npos)
                << rows[i].json;
        }
    }

    SessionReader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.Error();
    const std::vector<Chunk> chunks = ReadAll(reader);
    ASSERT_EQ(chunks.size(), static_cast<std::size_t>(param.chunks));
    for (int i = 0; i < param.chunks; ++i) {
        const Chunk want = NumberedChunk(i, 64);
        EXPECT_EQ(chunks[i].bytes, want.bytes) << "chunk " << i;
        EXPECT_EQ(chunks[i].direction, want.direction) << "chunk " << i;
        EXPECT_EQ(chunks[i].mono, want.mono) << "chunk " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Batches, SessionWriterThreadHandOver,
    ::testing::Values(HandOverCase{"OnlyClose", 3000, 0, SessionWriterThread::kMaxQueuedBytes},
                      HandOverCase{"EveryChunk", 3000, 1, SessionWriterThread::kMaxQueuedBytes},
                      HandOverCase{"ManyChunksABatch", 3000, 250,
                                   SessionWriterThread::kMaxQueuedBytes},
                      // The thread behind at once: every Commit waits for it.
                      HandOverCase{"SmallQueue", 3000, 7, 4096}),
    [](const ::testing::TestParamInfo<HandOverCase>& info) { return info.param.name; });

// A file size limit makes the thread's writes fail with EFBIG, as a full disk fails them: a
// later Commit must say so, the recording stop, and the file keep a run of whole chunks from
// the first. Runs in a child process, whose limit does not touch the test runner.
TEST(SessionWriterThread, AFailureOnTheThreadStopsTheRecordingWithItsReason) {
    TempFolder folder;
    const std::string path = folder.File("full.telvix");
    const ChildOutcome outcome = RunWithFileSizeLimit(256 * 1024, [&] {
        SessionWriterThread writer;
        core::Outcome told = writer.Create(path, {}, 0);
        const bool created = static_cast<bool>(told);
        // The thread's failure is seen by a Commit after it; the bound only keeps a broken
        // writer from running forever.
        for (int i = 0; i < 200000 && told; ++i) {
            writer.AddChunk(NumberedChunk(i, 512));
            if (i % 20 == 19) {
                told = writer.Commit();
            }
        }
        const core::Outcome closed = writer.Close();
        return ChildOutcome{created && !told && !closed && !writer.Recording() &&
                                told.Error() == EFBIG && closed.Error() == EFBIG &&
                                closed.Text() == told.Text(),
                            told.Text()};
    });
    const std::string& report = outcome.report;
    ASSERT_TRUE(outcome.succeeded) << "not told, or the reason lost: " << report;
    EXPECT_EQ(report, std::strerror(EFBIG));

    SessionReader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.Error();
    const std::vector<Chunk> chunks = ReadAll(reader);
    EXPECT_FALSE(chunks.empty());
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i].bytes, NumberedChunk(static_cast<int>(i), 512).bytes);
    }
}

}  // namespace
}  // namespace telvix::session
