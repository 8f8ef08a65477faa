/*
 * Builds files that are broken in one way each and checks that SessionReader refuses them with the
 * expected reason. Every table row pairs a function that puts something, or nothing, at a path
 * with the failure it must cause. The parameterised test runs that function in a temporary folder,
 * then opens and reads the result. A last test reads the same generated material unharmed, so a
 * refusal can be put down to the damage.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "session/SessionReader.h"
#include "session/SessionWriter.h"
#include "tests/session/SessionTestSupport.h"

namespace telvix::session {
namespace {

using test::NumberedChunk;
using test::TempFolder;

std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the bytes are on file before the
// next open. An empty string still leaves a file of zero length.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Opening creates a missing file, which is how the foreign database comes into being. A failed
// ASSERT leaves only this function, not its caller.
void RunSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A good session of many pages, the material of most damaged ones.
void MakeSession(const std::string& path) {
    SessionWriter writer;
    ASSERT_TRUE(writer.Create(path, {{key::kNotes, "good"}}));
    for (int i = 0; i < 2000; ++i) {
        writer.AddChunk(NumberedChunk(i, 40));
        writer.AddEvent(NumberedChunk(i).mono, NumberedChunk(i).wall, "frame", "{}");
    }
    // The session must be closed before a case edits the file through SQLite or as raw bytes.
    ASSERT_TRUE(writer.Close());
}

struct DamagedCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    OpenFailure expected;
};

const DamagedCase kDamagedFiles[] = {
    {"Missing", [](const std::string&) {}, OpenFailure::CannotRead},
    {"Folder", [](const std::string& path) { std::filesystem::create_directory(path); },
     OpenFailure::CannotRead},
    {"Empty", [](const std::string& path) { WriteBytes(path, ""); }, OpenFailure::NotASession},
    {"Text", [](const std::string& path) { WriteBytes(path, "notes about the drive\n"); },
     OpenFailure::NotASession},
    {"RawCapture",
     [](const std::string& path) { WriteBytes(path, "S095000 P00003000 H0703 J000 Z8F56\n"); },
     OpenFailure::NotASession},
    {"OtherSqliteDatabase",
     [](const std::string& path) { RunSql(path, "CREATE TABLE contacts(name TEXT);"); },
     OpenFailure::NotASession},
    {"NewerFormatVersion",
     [](const std::string& path) {
         MakeSession(path);
         RunSql(path, "PRAGMA user_version = " + std::to_string(kFormatVersion + 1) + ";");
     },
     OpenFailure::NewerVersion},
    {"NoFormatVersion",
     [](const std::string& path) {
         MakeSession(path);
         // Zero is also SQLite's default, but here the session's tables are still present, so the
         // expected reason differs from that of the foreign database.
         RunSql(path, "PRAGMA user_version = 0;");
     },
     OpenFailure::Damaged},
    {"ChunksTableMissing",
     [](const std::string& path) {
         MakeSession(path);
         RunSql(path, "DROP TABLE chunks;");
     },
     OpenFailure::Damaged},
    {"HeaderOnly",
     [](const std::string& path) {
         MakeSession(path);
         // A SQLite file header is 100 bytes long, so the header survives without the rest of its
         // page.
         WriteBytes(path, ReadBytes(path).substr(0, 100));
     },
     OpenFailure::Damaged},
    {"CutInHalf",
     [](const std::string& path) {
         MakeSession(path);
         const std::string bytes = ReadBytes(path);
         WriteBytes(path, bytes.substr(0, bytes.size() / 2));
     },
     OpenFailure::Damaged},
    {"TablePagesOverwritten",
     [](const std::string& path) {
         MakeSession(path);
         std::string bytes = ReadBytes(path);
         const std::size_t pageSize = 4096;
         // Offsets 4096 to 16383 are overwritten and the first 4096 bytes, header included, stay
         // intact. The pattern starts with 11, then 48.
         for (std::size_t i = pageSize; i < 4 * pageSize && i < bytes.size(); ++i) {
             bytes[i] = static_cast<char>(i * 37 + 11);
         }
         WriteBytes(path, bytes);
     },
     OpenFailure::Damaged},
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of DamagedCase.
void PrintTo(const DamagedCase& damaged, std::ostream* out) {
    *out << damaged.name;
}

class DamagedSession : public ::testing::TestWithParam<DamagedCase> {};

// Each case fails with its reason, when opening or at the latest when reading everything, and
// the message names the file; nothing crashes.
TEST_P(DamagedSession, IsRefusedWithItsReason) {
    TempFolder folder;
    const std::string path = folder.File("damaged.telvix");
    GetParam().make(path);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    SessionReader reader;
    const core::Outcome opened = reader.Open(path);
    bool ok = static_cast<bool>(opened);
    if (ok) {
        // Damage beyond what opening looks at shows up only here, so a successful open is not yet
        // a failed case.
        ok = reader.Summary().has_value() &&
             reader.ForEachChunk({}, [](const Chunk&) { return true; });
    }
    ASSERT_FALSE(ok) << "read as a good session";
    if (!opened) {
        EXPECT_EQ(opened.Text(), reader.Error()) << "the refusal lost its reason";
    }
    EXPECT_EQ(reader.Failure(), GetParam().expected) << reader.Error();
    EXPECT_NE(reader.Error().find(path), std::string::npos) << reader.Error();
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedSession, ::testing::ValuesIn(kDamagedFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DamagedSession, TheUndamagedMaterialReadsWell) {
    TempFolder folder;
    const std::string path = folder.File("good.telvix");
    MakeSession(path);
    SessionReader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.Error();
    int chunks = 0;
    // The count is above zero after each increment, so the callback never asks to stop early.
    EXPECT_TRUE(reader.ForEachChunk({}, [&chunks](const Chunk&) { return ++chunks > 0; }));
    EXPECT_EQ(chunks, 2000);
}

}  // namespace
}  // namespace telvix::session
