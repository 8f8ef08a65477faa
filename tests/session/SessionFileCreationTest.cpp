// Making a session's file: what is at its path is never opened, refused or (when asked)
// replaced whole, and a file that could not be written from its start is not left behind.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "session/SessionReader.h"
#include "session/SessionWriter.h"
#include "tests/outcome-support/Succeeded.h"
#include "tests/process-support/ReadOnlyFolder.h"
#include "tests/session/SessionTestSupport.h"

namespace telvix::session {
namespace {

using test::ChildOutcome;
using test::NumberedChunk;
using test::RunWithFileSizeLimit;
using test::TempFolder;
namespace fs = std::filesystem;

enum class Existing { Session, OtherDatabase, Text, Folder };

void Make(Existing what, const std::string& path) {
    switch (what) {
        case Existing::Session: {
            SessionWriter writer;
            ASSERT_TRUE(writer.Create(path, {}));
            writer.AddChunk(NumberedChunk(7));
            ASSERT_TRUE(writer.Close());
            break;
        }
        case Existing::OtherDatabase: {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
            EXPECT_EQ(
                sqlite3_exec(db, "CREATE TABLE contacts(name TEXT);", nullptr, nullptr, nullptr),
                SQLITE_OK);
            sqlite3_close(db);
            break;
        }
        case Existing::Text:
            std::ofstream(path) << "notes\n";
            break;
        case Existing::Folder:
            fs::create_directory(path);
            break;
    }
}

// A file's bytes; nothing for a folder.
std::optional<std::string> FileBytes(const std::string& path) {
    if (!fs::is_regular_file(path)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

struct CreationCase {
    const char* name;
    Existing existing;
    ExistingFile mode;
    int refusal;  // the error number of a refusal; 0: the file is replaced by a new session
};

void PrintTo(const CreationCase& row, std::ostream* out) {
    *out << row.name;
}

class SessionFileCreation : public ::testing::TestWithParam<CreationCase> {};

TEST_P(SessionFileCreation, RefusesOrReplacesWhatIsThere) {
    const CreationCase& row = GetParam();
    TempFolder folder;
    const std::string path = folder.File("there.telvix");
    Make(row.existing, path);
    const std::optional<std::string> before = FileBytes(path);
    const std::set<std::string> namesBefore = Names(fs::path(path).parent_path());

    SessionWriter writer;
    const core::Outcome created = writer.Create(path, {}, row.mode);
    if (row.refusal != 0) {
        EXPECT_FALSE(created);
        EXPECT_TRUE(writer.Refused());
        EXPECT_EQ(created.Error(), row.refusal);
        EXPECT_EQ(created.Text(), std::strerror(row.refusal));
        EXPECT_TRUE(FileBytes(path) == before) << "the file changed";
        EXPECT_EQ(Names(fs::path(path).parent_path()), namesBefore);
        if (!before) {
            EXPECT_TRUE(fs::is_directory(path) && fs::is_empty(path));
        }
        return;
    }
    ASSERT_TRUE(Succeeded(created));
    writer.AddChunk(NumberedChunk(1));
    ASSERT_TRUE(writer.Close());
    SessionReader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.Error();
    const auto summary = reader.Summary();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->chunks, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Existing, SessionFileCreation,
    ::testing::Values(
        CreationCase{"SessionRefused", Existing::Session, ExistingFile::Refuse, EEXIST},
        CreationCase{"OtherDatabaseRefused", Existing::OtherDatabase, ExistingFile::Refuse, EEXIST},
        CreationCase{"TextRefused", Existing::Text, ExistingFile::Refuse, EEXIST},
        CreationCase{"FolderRefused", Existing::Folder, ExistingFile::Refuse, EEXIST},
        CreationCase{"SessionReplaced", Existing::Session, ExistingFile::Replace, 0},
        CreationCase{"OtherDatabaseReplaced", Existing::OtherDatabase, ExistingFile::Replace, 0},
        CreationCase{"TextReplaced", Existing::Text, ExistingFile::Replace, 0},
        CreationCase{"FolderNeverReplaced", Existing::Folder, ExistingFile::Replace, EISDIR}),
    [](const ::testing::TestParamInfo<CreationCase>& info) { return info.param.name; });

// A file whose first pages are past the file size limit was made, so the failure is not a
// refusal; nothing of it is left, as no reader would take it.
TEST(SessionFileCreation, AFileThatCannotBeWrittenFromItsStartIsNotLeft) {
    TempFolder folder;
    const std::string path = folder.File("tiny.telvix");
    const ChildOutcome outcome = RunWithFileSizeLimit(20000, [&] {
        SessionWriter writer;
        const core::Outcome created = writer.Create(path, {});
        return ChildOutcome{!created && !writer.Refused() && created.Error() == EFBIG,
                            created.Text()};
    });
    EXPECT_TRUE(outcome.succeeded) << outcome.report;
    EXPECT_EQ(outcome.report, std::strerror(EFBIG));
    EXPECT_EQ(Names(fs::path(path).parent_path()), std::set<std::string>{});
}

// A folder the user may not write to refuses the file: the caller tells the system's reason and
// ends as for an unusable input, so both must come back.
TEST(SessionFileCreation, AReadOnlyFolderRefusesTheFileWithTheSystemsReason) {
    TempFolder folder;
    const std::string path = folder.File("kept-out.telvix");
    const test::ReadOnlyFolder readOnly(folder.Path());
    if (!readOnly.StopsAnotherUser()) {
        GTEST_SKIP() << "neither root nor stopped by the folder's permissions";
    }
    const ChildOutcome outcome = test::RunAsAnotherUser([&path] {
        SessionWriter writer;
        const core::Outcome created = writer.Create(path, {});
        return ChildOutcome{!created && writer.Refused() && created.Error() == EACCES,
                            created.Text()};
    });
    EXPECT_TRUE(outcome.succeeded) << outcome.report;
    EXPECT_EQ(outcome.report, std::strerror(EACCES));
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{});
}

}  // namespace
}  // namespace telvix::session
