// The files telvix-cli monitor records to (--session, --record), as processes against
// telvix-sim: a file that is there is never replaced unless --overwrite says so, nothing is
// made before the port is open, and a file size limit is a write failure told as any other.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/LiveCli.h"
#include "tests/cli/MonitorOutput.h"
#include "tests/process-support/ChildProcess.h"
#include "tests/process-support/SimulatorProcess.h"

namespace telvix::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kMissingPort = "/nonexistent/telvix-port";

// Reads printed lines until `count` frame events came; false when the output ended.
bool ReadFrames(ChildProcess& monitor, int count) {
    for (int seen = 0; seen < count;) {
        const std::optional<std::string> line = monitor.ReadLine(kPatience);
        if (!line) {
            return false;
        }
        seen += line->find("\"event\":\"frame\"") != std::string::npos ? 1 : 0;
    }
    return true;
}

// A file's bytes; nothing for a folder or when it cannot be read.
std::optional<std::string> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!fs::is_regular_file(path) || !in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Described(const std::optional<std::string>& bytes) {
    return bytes ? std::to_string(bytes->size()) + " bytes" : "no file";
}

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// `text` with FILE and PORT replaced by the given ones.
std::string Filled(std::string text, const std::string& file, const std::string& port) {
    for (const auto& [name, value] : {std::pair<std::string, std::string>{"FILE", file},
                                      std::pair<std::string, std::string>{"PORT", port}}) {
        if (const std::size_t at = text.find(name); at != std::string::npos) {
            text.replace(at, name.size(), value);
        }
    }
    return text;
}

class MonitorFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/telvix-monitor-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_directory = pattern;
    }
    void TearDown() override { fs::remove_all(m_directory); }

    std::string TempFile(const std::string& name) const { return (m_directory / name).string(); }

    fs::path m_directory;
};

// What is at the path before the monitor runs.
enum class Existing { Session, OtherDatabase, Text, Folder };

// Makes `what` at `path`: a session of 24 frames the monitor recorded, another program's
// SQLite database, a text file or an empty folder.
void Make(Existing what, const std::string& path) {
    switch (what) {
        case Existing::Session: {
            Simulator sim({"--rate", "100"});
            ChildProcess monitor(Cli({"monitor", "--port", sim.Device(), "--session", path}));
            ASSERT_TRUE(ReadFrames(monitor, 24)) << monitor.Errors();
            monitor.Signal(SIGTERM);
            ASSERT_EQ(monitor.WaitForExit(kPatience), 0) << monitor.Errors();
            break;
        }
        case Existing::OtherDatabase:
            ASSERT_EQ(RunToEnd({"sqlite3", path,
                                "CREATE TABLE contacts(name TEXT); INSERT INTO contacts "
                                "VALUES('Ada');"})
                          .status,
                      0);
            break;
        case Existing::Text:
            std::ofstream(path) << "notes of the last drive\n";
            break;
        case Existing::Folder:
            fs::create_directory(path);
            break;
    }
}

struct ExistingFileCase {
    const char* name;
    Existing existing;
    const char* option;  // --session or --record
    bool overwrite;
    bool portOpens;  // the simulator's port, or one that does not exist
    int status;
    const char* error;  // FILE and PORT stand for the file and the port
};

void PrintTo(const ExistingFileCase& row, std::ostream* out) {
    *out << row.name;
}

class ExistingFileTest : public MonitorFilesTest,
                         public ::testing::WithParamInterface<ExistingFileCase> {};

constexpr const char* kExists =
    "telvix-cli monitor: 'FILE' already exists (--overwrite replaces it)\n";
constexpr const char* kFolder = "telvix-cli monitor: cannot write 'FILE': Is a directory\n";
constexpr const char* kNoPort =
    "telvix-cli monitor: PORT: Get configuration port has problem. (No such file or directory)\n";

// Whatever refused the recording, the file (its bytes, or the folder, still empty) and the
// folder around it are as they were: no companions of a database, nothing made.
TEST_P(ExistingFileTest, IsLeftAsItWas) {
    const ExistingFileCase& row = GetParam();
    const std::string path = TempFile("keep.telvix");
    Make(row.existing, path);
    const std::optional<std::string> before = FileBytes(path);
    const std::set<std::string> namesBefore = Names(m_directory);
    ASSERT_TRUE(before || fs::is_directory(path));

    std::optional<Simulator> sim;
    std::string port = kMissingPort;
    if (row.portOpens) {
        sim.emplace(std::vector<std::string>{"--rate", "50"});
        port = sim->Device();
    }
    std::vector<std::string> arguments{"monitor", "--port", port, row.option, path};
    if (row.overwrite) {
        arguments.push_back("--overwrite");
    }
    const Finished run = RunToEnd(Cli(arguments), kPatience);

    EXPECT_EQ(run.status, row.status) << run.errors;
    EXPECT_EQ(run.errors, Filled(row.error, path, port));
    const std::optional<std::string> after = FileBytes(path);
    EXPECT_TRUE(after == before) << "now " << Described(after) << ", was " << Described(before);
    if (!before) {
        EXPECT_TRUE(fs::is_directory(path) && fs::is_empty(path));
    }
    EXPECT_EQ(Names(m_directory), namesBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Monitor, ExistingFileTest,
    ::testing::Values(
        ExistingFileCase{"SessionForASession", Existing::Session, "--session", false, true, 2,
                         kExists},
        ExistingFileCase{"OtherDatabaseForASession", Existing::OtherDatabase, "--session", false,
                         true, 2, kExists},
        ExistingFileCase{"TextForASession", Existing::Text, "--session", false, true, 2, kExists},
        ExistingFileCase{"FolderForASession", Existing::Folder, "--session", false, true, 2,
                         kFolder},
        ExistingFileCase{"FolderForASessionWithOverwrite", Existing::Folder, "--session", true,
                         true, 2, kFolder},
        ExistingFileCase{"SessionForASessionOnAMissingPort", Existing::Session, "--session", false,
                         false, 2, kExists},
        ExistingFileCase{"SessionWhenThePortFailsFirst", Existing::Session, "--session", true,
                         false, 1, kNoPort},
        ExistingFileCase{"SessionForACapture", Existing::Session, "--record", false, true, 2,
                         kExists},
        ExistingFileCase{"TextForACapture", Existing::Text, "--record", false, true, 2, kExists},
        ExistingFileCase{"FolderForACaptureWithOverwrite", Existing::Folder, "--record", true, true,
                         2, kFolder},
        ExistingFileCase{"TextWhenThePortFailsFirstForACapture", Existing::Text, "--record", true,
                         false, 1, kNoPort}),
    [](const ::testing::TestParamInfo<ExistingFileCase>& info) { return info.param.name; });

class OverwriteTest : public MonitorFilesTest, public ::testing::WithParamInterface<const char*> {};

// Asked to, the monitor replaces the file with its recording, which decodes to the events it
// printed.
TEST_P(OverwriteTest, ReplacesTheFile) {
    const std::string path = TempFile("replaced.telvix");
    Make(Existing::OtherDatabase, path);
    Simulator sim({"--rate", "50"});
    ChildProcess monitor(Cli({"monitor", "--port", sim.Device(), GetParam(), path, "--overwrite"}));
    ASSERT_TRUE(ReadFrames(monitor, 5)) << monitor.Errors();
    monitor.Signal(SIGTERM);
    ASSERT_EQ(monitor.WaitForExit(kPatience), 0) << monitor.Errors();

    const Finished decoded = RunToEnd(Cli({"decode", path}));
    ASSERT_EQ(decoded.status, 0) << decoded.errors;
    EXPECT_EQ(decoded.output, ReceptionEvents(monitor.Output()));
}

INSTANTIATE_TEST_SUITE_P(Monitor, OverwriteTest, ::testing::Values("--session", "--record"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param + 2);
                         });

struct FileSizeLimitCase {
    const char* name;
    const char* option;
    const char* limit;  // bytes, for prlimit --fsize
    const char* error;  // FILE stands for the file
    bool fileLeft;      // what was written before the failure is kept, and decodes
};

void PrintTo(const FileSizeLimitCase& row, std::ostream* out) {
    *out << row.name;
}

class FileSizeLimitTest : public MonitorFilesTest,
                          public ::testing::WithParamInterface<FileSizeLimitCase> {};

// Past a file size limit (ulimit -f), with SIGXFSZ at its default action, a write fails as on
// a full disk: the monitor says so with the file and the reason and ends with status 1 (at
// once for a capture or a session that cannot start, once stopped for a session that stopped
// later); the file it leaves, if any, decodes.
TEST_P(FileSizeLimitTest, IsAWriteFailure) {
    const FileSizeLimitCase& row = GetParam();
    const std::string path = TempFile("limited.telvix");
    Simulator sim({"--rate", "100"});
    ChildProcess monitor({"prlimit", std::string("--fsize=") + row.limit, "--", TELVIX_CLI,
                          "monitor", "--port", sim.Device(), row.option, path});
    const std::string expected = Filled(row.error, path, "");
    while (monitor.Errors().find(expected) == std::string::npos && monitor.ReadLine(kPatience)) {
    }
    monitor.Signal(SIGTERM);
    EXPECT_EQ(monitor.WaitForExit(kPatience), 1) << monitor.Errors();
    EXPECT_EQ(monitor.Errors(), expected);

    if (row.fileLeft) {
        const Finished decoded = RunToEnd(Cli({"decode", path}));
        EXPECT_EQ(decoded.status, 0) << decoded.errors;
        EXPECT_NE(decoded.output.find("\"event\":\"frame\""), std::string::npos);
    } else {
        EXPECT_EQ(Names(m_directory), std::set<std::string>{});
    }
}

constexpr const char* kCannotWrite = "telvix-cli monitor: cannot write 'FILE': File too large\n";

INSTANTIATE_TEST_SUITE_P(
    Monitor, FileSizeLimitTest,
    ::testing::Values(
        // The new file's first pages are already past the limit.
        FileSizeLimitCase{"SessionAtItsStart", "--session", "20000", kCannotWrite, false},
        FileSizeLimitCase{"SessionWhileRecording", "--session", "1000000",
                          "telvix-cli monitor: session recording stopped: cannot write 'FILE': "
                          "File too large\n",
                          true},
        FileSizeLimitCase{"Capture", "--record", "20000", kCannotWrite, true}),
    [](const ::testing::TestParamInfo<FileSizeLimitCase>& info) { return info.param.name; });

}  // namespace
}  // namespace telvix::test
