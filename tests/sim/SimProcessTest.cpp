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

#include "ChildProcess.h"
#include "LineReader.h"
#include "PtyPort.h"
#include "UsageError.h"

namespace telvix {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto kPatience = 20s;  // only guards against a hang

// telvix-sim as a process of its own.
class SimProcess {
  public:
    explicit SimProcess(std::vector<std::string> arguments) : m_process(WithPath(arguments)) {}

    // The first line of its output, without the line break; empty when none came.
    std::string FirstLine() { return m_process.ReadLine(kPatience).value_or(""); }
    void Signal(int number) { m_process.Signal(number); }
    std::optional<int> WaitForExit() { return m_process.WaitForExit(kPatience); }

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

TEST(SimProgram, ReportsAUsageErrorWithStatus2) {
    const test::Finished run = test::RunToEnd({TELVIX_SIM_PATH, "--rate", "fast"});
    EXPECT_TRUE(test::IsUsageError(run.status, run.output, run.errors, "telvix-sim", "fast"));
    EXPECT_EQ(run.errors,
              "telvix-sim: '--rate' needs a number from 0 to 100000, not 'fast' (see telvix-sim "
              "--help)\n");
}

}  // namespace
}  // namespace telvix
