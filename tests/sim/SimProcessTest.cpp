#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "LineReader.h"
#include "PtyPort.h"
#include "UsageError.h"

extern char** environ;

namespace telvix {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// telvix-sim as a separate process, with its standard output on a pipe.
class SimProcess {
  public:
    explicit SimProcess(std::vector<std::string> arguments) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        arguments.insert(arguments.begin(), TELVIX_SIM_PATH);
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, TELVIX_SIM_PATH, &actions, nullptr, argv.data(), environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        m_stdout = fdopen(pipeFds[0], "r");
    }

    ~SimProcess() {
        if (m_pid > 0 && !m_status) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_stdout) {
            fclose(m_stdout);
        }
    }

    // The first line of its output, without the line break.
    std::string FirstLine() {
        char line[512] = {};
        if (!m_stdout || !fgets(line, sizeof line, m_stdout)) {
            return {};
        }
        std::string text(line);
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        return text;
    }

    void Signal(int number) { kill(m_pid, number); }

    // The exit status, once it has exited within the timeout.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout = 20s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!m_status && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            } else {
                std::this_thread::sleep_for(5ms);
            }
        }
        return m_status;
    }

  private:
    pid_t m_pid = -1;
    FILE* m_stdout = nullptr;
    std::optional<int> m_status;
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
