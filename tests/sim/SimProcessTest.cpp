#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/args/UsageError.h"
#include "tests/process-support/ChildProcess.h"
#include "tests/sim/LineReader.h"
#include "tests/sim/PtyPort.h"

namespace telvix {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto kProcessPatience = 20s;  // only guards against a hang

// telvix-sim as a process of its own.
class SimProcess {
  public:
    explicit SimProcess(std::vector<std::string> arguments) : m_process(WithPath(arguments)) {}

    // The first line of its output, without the line break; empty when none came.
    std::string FirstLine() { return m_process.ReadLine(kProcessPatience).value_or(""); }
    void Signal(int number) { m_process.Signal(number); }
    std::optional<int> WaitForExit() { return m_process.WaitForExit(kProcessPatience); }

  private:
    static std::vector<std::string> WithPath(std::vector<std::string>& arguments) {
        arguments.insert(arguments.begin(), TELVIX_SIM_PATH);
        return arguments;
    }

    test::ChildProcess m_process;
};

class SimProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/telvix-sim-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_directory = pattern;
    }
    void TearDown() override { fs::remove_all(m_directory); }

    fs::path m_directory;
};

TEST_F(SimProcessTest, PrintsTheDeviceLinksItAndExitsAfterTheCountOnceRead) {
    const fs::path link = m_directory / "module";
    SimProcess sim({"--rate", "200", "--count", "4", "--link", link.string()});
    const std::string device = sim.FirstLine();
    ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), device);

    test::PtyPort port(link.string());
    ASSERT_TRUE(port.IsOpen());
    test::LineReader reader;
    port.ReadUntil(reader, [&] { return port.Ended(); });
    EXPECT_EQ(test::CountFrames(reader), 4u);
    for (const auto& message : reader.Messages()) {
        EXPECT_TRUE(test::CrcMatches(message.bytes));
    }
    EXPECT_EQ(sim.WaitForExit(), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST_F(SimProcessTest, EndsCleanlyOnTerminateAndRemovesItsLink) {
    for (int signal : {SIGTERM, SIGINT}) {
        const fs::path link = m_directory / "module";
        SimProcess sim({"--rate", "50", "--link", link.string()});
        ASSERT_FALSE(sim.FirstLine().empty());
        ASSERT_TRUE(fs::is_symlink(link));
        sim.Signal(signal);
        EXPECT_EQ(sim.WaitForExit(), 0) << strsignal(signal);
        EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << strsignal(signal);
    }
}

TEST_F(SimProcessTest, ReplaysACaptureFile) {
    const std::string capture = "SJ045 Z0000SZ6A96";
    const fs::path file = m_directory / "capture.bin";
    std::ofstream(file, std::ios::binary) << capture;
    SimProcess sim({"--replay", file.string()});
    test::PtyPort port(sim.FirstLine());
    ASSERT_TRUE(port.IsOpen());
    test::LineReader reader;
    port.ReadUntil(reader, [&] { return port.Ended(); });
    EXPECT_EQ(port.Received(), capture);
    EXPECT_EQ(sim.WaitForExit(), 0);
}

TEST_F(SimProcessTest, ReportsAMissingCaptureFile) {
    SimProcess sim({"--replay", (m_directory / "missing.bin").string()});
    EXPECT_EQ(sim.FirstLine(), "");
    EXPECT_EQ(sim.WaitForExit(), 1);
}

TEST_F(SimProcessTest, ReportsADirectoryGivenAsCaptureFile) {
    const test::Finished run = test::RunToEnd({TELVIX_SIM_PATH, "--replay", m_directory.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_NE(run.errors.find("is a directory"), std::string::npos) << run.errors;
}

// A simulator that was killed leaves its link behind, pointing to a pseudo-terminal that is
// gone. (Which number a killed one had is no good here: another program on the machine may
// have the number again at once.)
TEST_F(SimProcessTest, ReplacesALinkToAVanishedPseudoTerminal) {
    int number = 4000;
    while (fs::exists("/dev/pts/" + std::to_string(number))) {
        ++number;
    }
    const fs::path link = m_directory / "module";
    fs::create_symlink("/dev/pts/" + std::to_string(number), link);

    SimProcess sim({"--rate", "50", "--link", link.string()});
    const std::string device = sim.FirstLine();
    ASSERT_FALSE(device.empty());
    EXPECT_EQ(fs::read_symlink(link), device);
    test::PtyPort port(link.string());
    EXPECT_TRUE(port.IsOpen());
    sim.Signal(SIGTERM);
    EXPECT_EQ(sim.WaitForExit(), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

// Only a link to a vanished device is stale: a running simulator's link and a file that is not
// a link stay as they are, and the new simulator gives up.
TEST_F(SimProcessTest, KeepsALiveLinkAndAPathThatIsNoLink) {
    const fs::path live = m_directory / "live";
    SimProcess running({"--rate", "50", "--link", live.string()});
    const std::string device = running.FirstLine();
    ASSERT_TRUE(fs::is_symlink(live));
    const fs::path plain = m_directory / "plain";
    std::ofstream(plain) << "kept";

    for (const fs::path& taken : {live, plain}) {
        const test::Finished run =
            test::RunToEnd({TELVIX_SIM_PATH, "--rate", "50", "--link", taken.string()});
        EXPECT_EQ(run.status, 1) << taken;
        EXPECT_EQ(run.output, "") << taken;
        EXPECT_EQ(run.errors,
                  "telvix-sim: cannot make the link " + taken.string() + ": File exists\n");
    }
    EXPECT_EQ(fs::read_symlink(live), device);
    std::ifstream kept(plain);
    std::string content;
    kept >> content;
    EXPECT_EQ(content, "kept");
    running.Signal(SIGTERM);
    EXPECT_EQ(running.WaitForExit(), 0);
}

TEST(SimProgram, ReportsAUsageErrorWithStatus2) {
    const test::Finished run = test::RunToEnd({TELVIX_SIM_PATH, "--rate", "fast"});
    EXPECT_TRUE(test::IsUsageError(run.status, run.output, run.errors, "telvix-sim", "fast"));
    EXPECT_EQ(run.errors,
              "telvix-sim: '--rate' needs a number from 0 to 100000, not 'fast' (see telvix-sim "
              "--help)\n");
}

}  // namespace
}  // namespace telvix
