// The write-ahead log beside a session being recorded: folded back into the file as the
// recording commits, so that it stays small, the file alone holds what was committed and the
// size shown (and bounded by a maximum) is near what the file closes at; a cleanly closed
// session is the one file; a session whose log went missing before it was ever folded back
// says so.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "session/SessionReader.h"
#include "session/SessionWriter.h"
#include "tests/outcome-support/Succeeded.h"
#include "tests/session/SessionTestSupport.h"

namespace telvix::session {
namespace {

using std::chrono::milliseconds;
using test::ChildOutcome;
using test::FileNames;
using test::TempFolder;

constexpr std::uint64_t kPage = 16384;
// What a few commits of a slow line change: more than the log holds while recording.
constexpr std::uint64_t kLogBound = 8 * kPage;
// Freed pages the database keeps beside the bound (as in SessionFile's retention test).
constexpr std::uint64_t kFreedPageRoom = 64 * 1024;

std::uint64_t SizeOnDisk(const std::string& path) {
    std::error_code missing;
    const std::uintmax_t size = std::filesystem::file_size(path, missing);
    return missing ? 0 : size;
}

// Frames as a module sends them, a chunk each, with a key frame's state to store now and then.
class FrameFeed {
  public:
    explicit FrameFeed(SessionWriter& writer) : m_writer(writer) {}

    void Frame(milliseconds mono) {
        const std::chrono::nanoseconds wall = milliseconds(1'797'000'000'000LL) + mono;
        const std::string text = "S" + std::to_string(100000 + m_frames) +
                                 " P00003000 H0850 J045 T1234 V0123 X0456 Y0789 Z1A2B";
        m_writer.AddChunk(
            {mono, wall, Direction::Received, std::vector<std::uint8_t>(text.begin(), text.end())});
        m_state.crcErrors = m_frames++;
        m_writer.AddFrame(mono, core::FrameEvent{wall, text, m_state});
    }

  private:
    SessionWriter& m_writer;
    core::TelemetrySnapshot m_state;
    int m_frames = 0;
};

struct RecordingCase {
    const char* name;
    int framesASecond;
    int seconds;
    std::uint64_t maxSize;  // 0: unbounded
};

void PrintTo(const RecordingCase& recording, std::ostream* out) {
    *out << recording.name;
}

class SessionLogWhileRecording : public ::testing::TestWithParam<RecordingCase> {};

// Commits every 200 ms as the recorders do; after each, the log beside the file is small and
// the size the recording reports stays within its maximum.
TEST_P(SessionLogWhileRecording, StaysSmallAndTheSizeShownIsWhatTheFileClosesAt) {
    const RecordingCase& param = GetParam();
    TempFolder folder;
    const std::string path = folder.File("drive.telvix");
    SessionWriter writer;
    writer.SetMaxSize(param.maxSize);
    ASSERT_TRUE(Succeeded(writer.Create(path, {})));
    FrameFeed feed(writer);
    const int commits = param.seconds * 5;
    int frames = 0;
    std::uint64_t largestLog = 0;
    for (int commit = 1; commit <= commits; ++commit) {
        for (; frames * 5 < commit * param.framesASecond; ++frames) {
            feed.Frame(milliseconds(frames * 1000 / param.framesASecond));
        }
        ASSERT_TRUE(Succeeded(writer.Commit()));
        largestLog = std::max(largestLog, SizeOnDisk(path + "-wal"));
        if (param.maxSize != 0) {
            ASSERT_LE(writer.FileSize(), param.maxSize + kFreedPageRoom) << "commit " << commit;
        }
    }
    EXPECT_LE(largestLog, kLogBound);
    const std::uint64_t shown = writer.FileSize();
    ASSERT_TRUE(Succeeded(writer.Close()));
    EXPECT_EQ(FileNames(folder.Path()), std::vector<std::string>{"drive.telvix"});
    EXPECT_LE(shown, SizeOnDisk(path) + kLogBound) << "shown while recording, against closed";
}

INSTANTIATE_TEST_SUITE_P(Rates, SessionLogWhileRecording,
                         ::testing::Values(RecordingCase{"OneFrameASecond", 1, 40, 0},
                                           RecordingCase{"TwentyFramesASecondWithinAMaximum", 20,
                                                         60, 256 * 1024}),
                         [](const auto& info) { return std::string(info.param.name); });

// A reader in the middle of a read holds the log back from being folded in: the size the
// recording reports then counts the log too, and the two stay within the maximum.
TEST(SessionLog, TheSizeShownCountsALogThatAReaderHoldsBack) {
    constexpr std::uint64_t kMaxSize = 256 * 1024;
    TempFolder folder;
    const std::string path = folder.File("drive.telvix");
    SessionWriter writer;
    writer.SetMaxSize(kMaxSize);
    ASSERT_TRUE(Succeeded(writer.Create(path, {})));
    FrameFeed feed(writer);
    int frame = 0;
    const auto recordOneCommit = [&] {
        for (int i = 0; i < 4; ++i, ++frame) {
            feed.Frame(milliseconds(50 * frame));
        }
        return writer.Commit();
    };
    for (int commit = 0; commit < 200; ++commit) {
        ASSERT_TRUE(Succeeded(recordOneCommit()));
    }
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* reading = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(reader, "SELECT id FROM chunks", -1, &reading, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(reading), SQLITE_ROW);

    ASSERT_TRUE(Succeeded(recordOneCommit()));
    const std::uint64_t log = SizeOnDisk(path + "-wal");
    EXPECT_GT(log, 0u) << "the reader did not hold the log back";
    EXPECT_EQ(writer.FileSize(), SizeOnDisk(path) + log);
    EXPECT_LE(writer.FileSize(), kMaxSize + kFreedPageRoom);
    sqlite3_finalize(reading);
    sqlite3_close(reader);
    ASSERT_TRUE(Succeeded(writer.Close()));
}

// What a kill leaves, the log beside the file still in use: nothing closes the writer.
void RecordAndDie(const std::string& path, int chunks) {
    const ChildOutcome died =
        test::RunInChild([] { return std::string(); },
                         [&] {
                             SessionWriter writer;
                             if (!writer.Create(path, {{key::kNotes, "killed"}})) {
                                 _exit(1);
                             }
                             for (int i = 0; i < chunks; ++i) {
                                 writer.AddChunk(test::NumberedChunk(i));
                             }
                             _exit(writer.Commit() ? 0 : 1);
                             return ChildOutcome{};
                         });
    ASSERT_TRUE(died.succeeded);
    ASSERT_TRUE(std::filesystem::exists(path + "-wal"));
}

TEST(SessionLog, TheFileCopiedWithoutItsLogAfterAKillHoldsWhatWasCommitted) {
    TempFolder folder;
    const std::string path = folder.File("killed.telvix");
    const std::string copy = folder.File("copy.telvix");
    RecordAndDie(path, 30);
    std::filesystem::copy_file(path, copy);

    SessionReader reader;
    ASSERT_TRUE(reader.Open(copy)) << reader.Error();
    EXPECT_EQ(reader.MetadataValue(key::kNotes), "killed");
    const std::optional<SessionSummary> summary = reader.Summary();
    ASSERT_TRUE(summary) << reader.Error();
    EXPECT_EQ(summary->chunks, 30);
}

// A session whose program died before anything was folded back into the file holds all of it
// in its log: the file without it is told apart from a file that is no session.
TEST(SessionLog, ALogMissingFromANeverFoldedSessionIsToldAsMissing) {
    TempFolder folder;
    const std::string path = folder.File("early.telvix");
    const std::string copy = folder.File("copy.telvix");
    const ChildOutcome died = test::RunInChild(
        [] { return std::string(); },
        [&path] {
            sqlite3* db = nullptr;
            const bool written =
                sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                sqlite3_exec(db,
                             ("PRAGMA page_size = 16384; PRAGMA journal_mode = WAL;"
                              "PRAGMA wal_autocheckpoint = 0;" +
                              SchemaSql())
                                 .c_str(),
                             nullptr, nullptr, nullptr) == SQLITE_OK;
            _exit(written ? 0 : 1);
            return ChildOutcome{};
        });
    ASSERT_TRUE(died.succeeded);
    std::filesystem::copy_file(path, copy);

    SessionReader reader;
    EXPECT_FALSE(reader.Open(copy));
    EXPECT_EQ(reader.Failure(), OpenFailure::MissingLog);
    EXPECT_EQ(reader.Error(), "cannot read '" + copy + "': the session's log (" + copy +
                                  "-wal) is missing: copy it with the session");

    SessionReader withItsLog;
    EXPECT_TRUE(withItsLog.Open(path)) << withItsLog.Error();
}

}  // namespace
}  // namespace telvix::session
