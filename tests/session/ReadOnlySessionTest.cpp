// Reading a session changes nothing beside it: in its owner's folder no log or shared memory
// is left behind, and a user who may read the session but not write its folder reads it all,
// a log left by a crash included.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "session/SessionReader.h"
#include "session/SessionWriter.h"
#include "tests/session/SessionTestSupport.h"

namespace telvix::session {
namespace {

using test::ChildOutcome;
using test::FileNames;
using test::NumberedChunk;
using test::ReadOnlyFolder;
using test::TempFolder;

constexpr int kChunks = 300;

// A recording that was closed: the one file.
int MakeClosedSession(const std::string& path) {
    SessionWriter writer;
    if (!writer.Create(path, {{key::kNotes, "closed"}})) {
        return -1;
    }
    for (int i = 0; i < kChunks; ++i) {
        writer.AddChunk(NumberedChunk(i, 40));
        writer.AddEvent(NumberedChunk(i).mono, NumberedChunk(i).wall, "frame", "{}");
        if (i % 50 == 49 && !writer.Commit()) {
            return -1;
        }
    }
    return writer.Close() ? kChunks : -1;
}

// A recording whose program died with its newest commit in the log: a copy of every chunk,
// later in time, committed to the log alone by a process that then ends without closing.
int MakeSessionLeftByACrash(const std::string& path) {
    if (MakeClosedSession(path) != kChunks) {
        return -1;
    }
    const ChildOutcome crashed = test::RunInChild(
        [] { return std::string(); },
        [&path] {
            sqlite3* db = nullptr;
            const bool written =
                sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                sqlite3_exec(
                    db,
                    "PRAGMA wal_autocheckpoint = 0;"
                    "INSERT INTO chunks(mono_ns, wall_ns, direction, bytes)"
                    " SELECT mono_ns + 1000000000000, wall_ns, direction, bytes FROM chunks",
                    nullptr, nullptr, nullptr) == SQLITE_OK;
            _exit(written ? 0 : 1);  // as a kill does: the log is not folded back
            return ChildOutcome{};
        });
    const bool logLeft =
        std::filesystem::exists(path + "-wal") && std::filesystem::file_size(path + "-wal") > 0;
    return crashed.succeeded && logLeft ? 2 * kChunks : -1;
}

ChildOutcome RunAsItsOwner(const std::function<ChildOutcome()>& work) {
    return test::RunInChild([] { return std::string(); }, work);
}

struct ReadCase {
    const char* name;
    // Makes the session; how many chunks it holds (-1: it could not).
    std::function<int(const std::string& path)> make;
    // Whether the folder and the session are made read-only to all before they are read.
    bool readOnly;
    std::function<ChildOutcome(const std::function<ChildOutcome()>&)> runAs;
};

const ReadCase kReadings[] = {
    {"ClosedSessionByItsOwner", MakeClosedSession, false, RunAsItsOwner},
    {"ClosedSessionInAReadOnlyFolderByAnotherUser", MakeClosedSession, true,
     test::RunAsAnotherUser},
    {"CrashedSessionByItsOwner", MakeSessionLeftByACrash, false, RunAsItsOwner},
    {"CrashedSessionInAReadOnlyFolderByAnotherUser", MakeSessionLeftByACrash, true,
     test::RunAsAnotherUser},
};

void PrintTo(const ReadCase& read, std::ostream* out) {
    *out << read.name;
}

// Everything a reader does for info, decode and export: open, count, read every chunk.
ChildOutcome ReadEverything(const std::string& path) {
    SessionReader reader;
    int chunks = 0;
    const bool read = reader.Open(path) && reader.Summary().has_value() &&
                      reader.ForEachChunk({}, [&chunks](const Chunk&) { return ++chunks > 0; });
    return {read, read ? std::to_string(chunks) + " chunks" : reader.Error()};
}

class SessionReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SessionReading, ReadsEveryChunkAndLeavesTheFolderAsItWas) {
    const ReadCase& param = GetParam();
    TempFolder folder;
    std::filesystem::permissions(folder.Path(), std::filesystem::perms(0755));
    const std::string path = folder.File("drive.telvix");
    const int chunks = param.make(path);
    ASSERT_GT(chunks, 0);
    const std::vector<std::string> before = FileNames(folder.Path());

    std::optional<ReadOnlyFolder> readOnly;
    if (param.readOnly && !readOnly.emplace(folder.Path()).StopsAnotherUser()) {
        GTEST_SKIP() << "neither root nor stopped by the folder's permissions";
    }
    const ChildOutcome outcome = param.runAs([&path] { return ReadEverything(path); });
    EXPECT_TRUE(outcome.succeeded) << outcome.report;
    EXPECT_EQ(outcome.report, std::to_string(chunks) + " chunks");
    EXPECT_EQ(FileNames(folder.Path()), before) << "files made or removed beside the session";
}

INSTANTIATE_TEST_SUITE_P(Sessions, SessionReading, ::testing::ValuesIn(kReadings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace telvix::session
