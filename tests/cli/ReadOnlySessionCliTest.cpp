// info, decode and export of a session that the user may read but not write, in a folder they
// may not write: each prints what it prints for the session's owner and leaves nothing beside
// the session.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "session/SessionWriter.h"
#include "tests/outcome-support/Succeeded.h"
#include "tests/process-support/ChildProcess.h"
#include "tests/process-support/ReadOnlyFolder.h"

namespace telvix::test {
namespace {

namespace fs = std::filesystem;

// The shipped capture as a session: its bytes in chunks 50 ms apart, with a note.
void RecordSample(const std::string& path) {
    std::ifstream capture(TELVIX_SAMPLE, std::ios::binary);
    // A capture that cannot be opened gives no bytes, which the check below turns into a failure
    // instead of an empty session.
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(capture), {}};
    ASSERT_FALSE(bytes.empty());
    session::SessionWriter writer;
    ASSERT_TRUE(Succeeded(writer.Create(path, {{session::key::kNotes, "read-only"}})));
    constexpr std::size_t kChunk = 64;
    for (std::size_t at = 0, index = 0; at < bytes.size(); at += kChunk, ++index) {
        // Both clocks move in step from fixed starts, so chunk 3 (bytes 192 to 255) lies at 150 ms
        // on each and the recording does not depend on when the test runs. The last chunk is cut
        // to what is left: 150 bytes would give chunks of 64, 64 and 22.
        const auto mono = std::chrono::milliseconds(50 * index);
        writer.AddChunk(
            {mono, std::chrono::milliseconds(1'797'000'000'000LL) + mono,
             session::Direction::Received,
             std::vector<std::uint8_t>(
                 bytes.begin() + static_cast<long>(at),
                 bytes.begin() + static_cast<long>(std::min(bytes.size(), at + kChunk)))});
    }
    // The session has to be closed before the test copies its file or hands it to another process.
    ASSERT_TRUE(Succeeded(writer.Close()));
}

// The parameter is the command line after the program's name, with "{}" in place of the session's
// path, so one test body serves each command.
class ReadOnlySessionCli : public ::testing::TestWithParam<std::vector<std::string>> {
  protected:
    void SetUp() override {
        // mkdtemp writes the name it chose over the X's, so this must be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/telvix-read-only-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        // mkdtemp creates the folder for its owner alone. Without this, the other user could not
        // even reach the session, and the test would fail for the wrong reason.
        fs::permissions(m_root, fs::perms(0755));
        fs::create_directory(m_root / "theirs");
        fs::create_directory(m_root / "owned");
    }
    void TearDown() override {
        // Passing an error code keeps remove_all from throwing, so a failed cleanup does not fail
        // the test.
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    // The command with its session's path where "{}" stands.
    static std::vector<std::string> Command(const std::string& path) {
        std::vector<std::string> argv{TELVIX_CLI};
        for (const std::string& argument : GetParam()) {
            argv.push_back(argument == "{}" ? path : argument);
        }
        return argv;
    }

    fs::path m_root;
};

TEST_P(ReadOnlySessionCli, ReadsTheSessionAsItsOwnerDoesAndLeavesNothingBeside) {
    const std::string theirs = (m_root / "theirs" / "drive.telvix").string();
    const std::string owned = (m_root / "owned" / "drive.telvix").string();
    RecordSample(theirs);
    // A copy rather than a second recording, so that both runs read identical bytes. It is made
    // while the folder's permissions are still the ordinary ones.
    fs::copy_file(theirs, owned);

    ReadOnlyFolder readOnly((m_root / "theirs").string());
    if (!readOnly.StopsAnotherUser()) {
        GTEST_SKIP() << "neither root nor stopped by the folder's permissions";
    }
    const Finished byAnotherUser = RunToEnd(AsAnotherUser(Command(theirs)));
    const Finished byItsOwner = RunToEnd(Command(owned));
    // The owner's run is the yardstick for the comparison below, so the test stops here if that
    // run failed.
    ASSERT_EQ(byItsOwner.status, 0) << byItsOwner.errors;
    EXPECT_EQ(byAnotherUser.status, 0) << byAnotherUser.errors;
    EXPECT_EQ(byAnotherUser.errors, "");
    // Without this, two empty outputs would count as equal.
    EXPECT_FALSE(byAnotherUser.output.empty());
    EXPECT_EQ(byAnotherUser.output, byItsOwner.output);
    // Comparing the full list of names catches any extra file left beside the session, whatever it
    // is called.
    EXPECT_EQ(FileNames((m_root / "theirs").string()), std::vector<std::string>{"drive.telvix"});
    EXPECT_EQ(FileNames((m_root / "owned").string()), std::vector<std::string>{"drive.telvix"});
}

// The first word of each command ("info", "decode", "export") becomes the test's name, so two
// entries that start with the same word would clash.
INSTANTIATE_TEST_SUITE_P(Commands, ReadOnlySessionCli,
                         ::testing::Values(std::vector<std::string>{"info", "{}"},
                                           std::vector<std::string>{"decode", "{}"},
                                           std::vector<std::string>{"export", "{}", "--format",
                                                                    "csv"}),
                         [](const auto& info) { return info.param.front(); });

}  // namespace
}  // namespace telvix::test
