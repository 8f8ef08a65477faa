#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/args/UsageError.h"
#include "tests/process-support/ChildProcess.h"
#include "tests/sim/LineReader.h"
#include "tests/sim/PtyPort.h"

namespace telvix::sim {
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

// A program that opens the port late, and clears it as serial port users do, misses nothing:
// the replay waits for it.
TEST_F(SimProcessTest, AReplayWaitsForAProgramToOpenThePort) {
    const std::string capture = "SJ045 Z0000SZ6A96SJ046 Z0000";
    const fs::path file = m_directory / "capture.bin";
    std::ofstream(file, std::ios::binary) << capture;
    SimProcess sim({"--replay", file.string()});
    const std::string device = sim.FirstLine();
    std::this_thread::sleep_for(500ms);  // longer than the capture takes at line speed
    test::PtyPort port(device);
    ASSERT_TRUE(port.IsOpen());
    port.Clear();
    test::LineReader reader;
    port.ReadUntil(reader, [&] { return port.Ended(); });
    EXPECT_EQ(port.Received(), capture);
    EXPECT_EQ(sim.WaitForExit(), 0);
}

// Peak resident memory of a running process, in kilobytes; 0 when it cannot be read.
std::uint64_t PeakMemoryKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stoull(line.substr(6));
        }
    }
    return 0;
}

// A capture that has no end (here a FIFO that is fed for as long as the test reads) is played
// as it is read: the simulator's memory stays a fraction of what went through it.
// Built with a sanitizer, whose allocator and shadow memory (and pace) are not the program's.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

TEST_F(SimProcessTest, AReplayOfAnEndlessSourceKeepsItsMemoryBounded) {
    if (kSanitized) {
        // AddressSanitizer's quarantine keeps freed memory and ThreadSanitizer slows the stream
        // down: the peak would measure the sanitizer. The plain build checks the bound.
        GTEST_SKIP() << "memory peaks and pace are not the program's own under a sanitizer";
    }
    constexpr std::size_t kThrough = 32u << 20;  // bytes the test reads from the port
    constexpr std::size_t kFed = 2 * kThrough;   // at most: ends the feeding should all be held
    constexpr std::uint64_t kBoundKilobytes = 16u << 10;
    const fs::path fifo = m_directory / "endless";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> enough{false};
    std::thread feeder([&] {
        // A simulator that is gone leaves the FIFO without a reader: a failed write, not a
        // signal that ends the test.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        const int out = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        const std::string block(64u << 10, '\0');
        for (std::size_t fed = 0; fed < kFed && !enough; fed += block.size()) {
            if (write(out, block.data(), block.size()) < 0) {
                break;
            }
        }
        close(out);
    });
    test::ChildProcess sim({TELVIX_SIM_PATH, "--replay", fifo.string(), "--flood"});
    test::PtyPort port(sim.ReadLine(kPatience).value_or(""));
    EXPECT_TRUE(port.IsOpen());
    test::LineReader reader;
    port.ReadUntil(reader, [&] { return port.Received().size() >= kThrough || port.Ended(); });
    const std::uint64_t peak = PeakMemoryKilobytes(sim.Pid());
    enough = true;
    sim.Signal(SIGTERM);
    EXPECT_EQ(sim.WaitForExit(kPatience), 0) << sim.Errors();
    feeder.join();
    EXPECT_GE(port.Received().size(), kThrough);
    EXPECT_GT(peak, 0u);
    EXPECT_LT(peak, kBoundKilobytes);
}

// A file the simulator cannot play ends it before it prints its device, with the status the
// command-line tool gives the same file: 2 for no usable input, 1 for a damaged session.
struct Unplayable {
    const char* name;
    std::function<void(const fs::path&)> make;
    int status;
    const char* reason;
};

TEST_F(SimProcessTest, RefusesAFileItCannotPlayWithTheStatusOfTheCommandLineTool) {
    const Unplayable cases[] = {
        {"missing.bin", [](const fs::path&) {}, 2, "cannot open "},
        {"folder.bin", [](const fs::path& path) { fs::create_directory(path); }, 2,
         "is a directory"},
        {"otherapp.telvix",
         [](const fs::path& path) {
             test::RunToEnd({"sqlite3", path.string(), "CREATE TABLE contacts(name TEXT);"});
         },
         2, "not a Telvix session"},
    };
    for (const Unplayable& c : cases) {
        const fs::path path = m_directory / c.name;
        c.make(path);
        const test::Finished run = test::RunToEnd({TELVIX_SIM_PATH, "--replay", path.string()});
        EXPECT_EQ(run.status, c.status) << c.name;
        EXPECT_EQ(run.output, "") << c.name;
        EXPECT_NE(run.errors.find(c.reason), std::string::npos) << c.name << ": " << run.errors;
    }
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
}  // namespace telvix::sim
