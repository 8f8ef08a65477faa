/*
 * Drives SimulatorRunner from outside, through the device path it offers, as a program on the
 * other end of a serial line would. Most tests open a runner, start it, open a PtyPort on its path
 * and let ReadUntil feed a LineReader until a condition on the messages holds, so they wait for
 * content rather than for a fixed time. The helpers at the top split those messages into replies
 * and event frames. Other tests replace the generated frames by a replayed capture, leave the port
 * unread, or take away the means to open a pseudo-terminal.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "sim/FrameEndSplitter.h"
#include "sim/SimulatorRunner.h"
#include "tests/outcome-support/Succeeded.h"
#include "tests/sim/FrameTestSupport.h"
#include "tests/sim/LineReader.h"
#include "tests/sim/PtyPort.h"
#include "tests/wait-support/WaitFor.h"

namespace telvix::sim {
namespace {

using namespace std::chrono_literals;
using test::CountFrames;
using test::CrcMatches;
using test::LineReader;
using test::PtyPort;

const std::vector<std::uint8_t> kRead = [] {
    const core::CommandFrame frame = core::MakeCommandFrame(core::kCodeReadProgram, 0, 0, 0);
    return std::vector<std::uint8_t>(frame.begin(), frame.end());
}();

// Goes through the whole message list on every call, so the result covers all replies since the
// reader was created, in order of arrival, and not just new ones.
std::vector<std::string> Replies(LineReader& reader) {
    std::vector<std::string> replies;
    for (const auto& message : reader.Messages()) {
        if (message.isReply) {
            replies.push_back(message.bytes);
        }
    }
    return replies;
}

// A reply has the layout of a command: the code it answers, then three digits. Building the
// expected text with MakeCommandFrame keeps the framing bytes out of the tests.
std::string ReplyText(std::uint8_t code, ProgramDigits digits) {
    const core::CommandFrame frame = core::MakeCommandFrame(code, digits[0], digits[1], digits[2]);
    return std::string(frame.begin(), frame.end());
}

// Walks backwards over the messages, skips replies and takes the hex byte at position 5 of the
// newest frame's S field. With no frame yet it gives -1, which equals no byte value, so a wait for
// a certain code simply goes on.
int LastEventCode(LineReader& reader) {
    for (auto it = reader.Messages().rbegin(); it != reader.Messages().rend(); ++it) {
        if (!it->isReply) {
            return test::HexByte(test::FieldsByKey(it->bytes).at("S"), 5);
        }
    }
    return -1;
}

// A frame every 10 ms keeps the waits short, and the fixed seed gives each run the same module
// settings.
RunnerOptions FastModule() {
    RunnerOptions options;
    options.framesPerSecond = 100;
    options.module.seed = 3;
    return options;
}

TEST(SimulatorRunner, SendsFramesAndAnswersReadProgramBetweenThem) {
    const std::unique_ptr<SimulatorRunner> runnerOwner =
        Required(SimulatorRunner::Open(FastModule()));
    SimulatorRunner& runner = *runnerOwner;
    runner.Start();
    PtyPort port(runner.DevicePath());
    ASSERT_TRUE(port.IsOpen());
    LineReader reader;

    // Lets the stream get going first, so that the command arrives while frames are being sent.
    ASSERT_TRUE(port.ReadUntil(reader, [&] { return CountFrames(reader) >= 3; }));
    ASSERT_TRUE(port.Write(kRead));
    ASSERT_TRUE(port.ReadUntil(reader, [&] { return !Replies(reader).empty(); }));
    // Taken after the reply was seen: two frames beyond this count show that answering did not end
    // the stream.
    const std::size_t framesAtReply = CountFrames(reader);
    ASSERT_TRUE(port.ReadUntil(reader, [&] { return CountFrames(reader) >= framesAtReply + 2; }));

    // Compares the whole list, so a second reply to the one command would fail as well.
    EXPECT_EQ(Replies(reader),
              std::vector<std::string>{ReplyText(core::kCodeReadProgram, {1, 2, 3})});
    // Reply bytes written in the middle of a frame would become part of what its CRC is checked
    // against, so a matching CRC in every frame shows that the reply went between two of them.
    for (const auto& message : reader.Messages()) {
        if (!message.isReply) {
            EXPECT_TRUE(CrcMatches(message.bytes)) << "a reply landed inside a frame?";
        }
    }
    runner.Stop();
}

TEST(SimulatorRunner, AsleepModuleAnswersOnlyAfterTheWakeUpByte) {
    RunnerOptions options = FastModule();
    // At 100 frames a second the module falls asleep after about 20 frames instead of keeping the
    // test waiting.
    options.module.commandTiming.sleepAfter = 200ms;
    const std::unique_ptr<SimulatorRunner> runnerOwner = Required(SimulatorRunner::Open(options));
    SimulatorRunner& runner = *runnerOwner;
    runner.Start();
    PtyPort port(runner.DevicePath());
    LineReader reader;

    ASSERT_TRUE(port.ReadUntil(reader, [&] { return LastEventCode(reader) == 7; }));
    ASSERT_TRUE(port.Write(kRead));
    // Ten more frames take about 100 ms, time enough for an unwanted reply to show up. Without
    // this wait the check for no replies would pass merely by being early.
    const std::size_t framesAtRead = CountFrames(reader);
    ASSERT_TRUE(port.ReadUntil(reader, [&] { return CountFrames(reader) >= framesAtRead + 10; }));
    EXPECT_TRUE(Replies(reader).empty()) << "answered without the wake-up byte";
    EXPECT_EQ(LastEventCode(reader), 7);

    ASSERT_TRUE(port.Write({core::kWakeUpByte}));
    // The pause the module needs after the wake-up byte, well over its 5 ms.
    std::this_thread::sleep_for(25ms);
    ASSERT_TRUE(port.Write(kRead));
    ASSERT_TRUE(port.ReadUntil(reader, [&] { return !Replies(reader).empty(); }));
    EXPECT_EQ(Replies(reader).front(), ReplyText(core::kCodeReadProgram, {1, 2, 3}));
    // The newest frame at this moment may have been sent before the command took effect, so the
    // event code is judged only after one more frame has come in.
    const std::size_t framesAtReply = CountFrames(reader);
    ASSERT_TRUE(port.ReadUntil(reader, [&] { return CountFrames(reader) > framesAtReply; }));
    EXPECT_NE(LastEventCode(reader), 7) << "a command that counts wakes the module";
}

TEST(SimulatorRunner, StopsByItselfOnceTheLastFrameIsRead) {
    RunnerOptions options = FastModule();
    options.frameLimit = 5;
    options.module.corruptEvery = 2;
    const std::unique_ptr<SimulatorRunner> runnerOwner = Required(SimulatorRunner::Open(options));
    SimulatorRunner& runner = *runnerOwner;
    runner.Start();
    PtyPort port(runner.DevicePath());
    LineReader reader;

    // All five frames are read before the wait for the end, because the runner is to finish once
    // its output has been taken.
    ASSERT_TRUE(port.ReadUntil(reader, [&] { return CountFrames(reader) >= 5; }));
    EXPECT_TRUE(runner.WaitUntilFinished(20s));
    EXPECT_EQ(runner.Error(), "");
    EXPECT_EQ(runner.FramesSent(), 5u);
    ASSERT_EQ(reader.Messages().size(), 5u);
    // Frames count from 1 for corruptEvery, the index from 0: i = 1 is frame 2, 2 % 2 is 0, so its
    // CRC must not match. Frames 1, 3 and 5 must be intact.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(CrcMatches(reader.Messages()[i].bytes), (i + 1) % 2 != 0) << i;
    }
}

// A capture held in memory, in the pieces a file's would come in.
class CaptureInMemory : public ReplaySource {
  public:
    explicit CaptureInMemory(const std::string& capture) : m_pieces(SplitAtFrameEnds(capture)) {}
    // Hands out the pieces in order and, once m_next has reached their number, gives nullopt on
    // every further call. The time stays empty, in keeping with Timed() returning false.
    std::optional<TimedBytes> Next() override {
        if (m_next == m_pieces.size()) {
            return std::nullopt;
        }
        return TimedBytes{{}, m_pieces[m_next++]};
    }
    bool Timed() const override { return false; }
    std::string Error() const override { return {}; }

  private:
    std::vector<std::string> m_pieces;
    std::size_t m_next = 0;
};

TEST(SimulatorRunner, ReplaysACaptureByteForByte) {
    // The middle part holds a zero byte, so its length of 6 is given explicitly; built from the
    // bare literal, the string would end before that byte. Noise and a frame with an arbitrary
    // trailer are in it because a replay must pass on bytes as they are, valid or not.
    const std::string capture =
        std::string("noiseSZ6A96") + std::string("\xB6\x41\x01\x01\x07\x00", 6) + "SH0850 Z0000";
    RunnerOptions options;
    options.framesPerSecond = 0;
    options.replay = std::make_shared<CaptureInMemory>(capture);
    const std::unique_ptr<SimulatorRunner> runnerOwner = Required(SimulatorRunner::Open(options));
    SimulatorRunner& runner = *runnerOwner;
    runner.Start();
    PtyPort port(runner.DevicePath());
    LineReader reader;

    ASSERT_TRUE(port.ReadUntil(reader, [&] { return port.Received().size() >= capture.size(); }));
    EXPECT_EQ(port.Received(), capture);
    EXPECT_TRUE(runner.WaitUntilFinished(20s));
}

TEST(SimulatorRunner, StopsPromptlyWhileNobodyReads) {
    RunnerOptions options;
    options.framesPerSecond = 0;  // fills the port's buffer at once
    const std::unique_ptr<SimulatorRunner> runnerOwner = Required(SimulatorRunner::Open(options));
    SimulatorRunner& runner = *runnerOwner;
    runner.Start();
    // No PtyPort is opened here, so the bytes sent pile up unread; waiting for five frames makes
    // sure the runner is at work before it is stopped.
    ASSERT_TRUE(test::WaitFor([&] { return runner.FramesSent() >= 5; }, 20s));
    runner.Stop();
    // A zero timeout only asks for the present state.
    EXPECT_FALSE(runner.WaitUntilFinished(0ms)) << "stopped, not finished by itself";
}

// A process that may open no more files gets no pseudo-terminal: the simulator must not start,
// and the reason it tells must name the call and keep the system's error number. In a child
// process, whose limit does not touch the test runner.
TEST(SimulatorRunner, WithoutAPseudoTerminalItTellsTheSystemsReason) {
    // The pipe brings the outcome back to the parent, since an expectation that fails in the child
    // would not be counted in the test process.
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        // The lowest free descriptor number as the limit: no new descriptor fits below it.
        const int lowestFree = dup(report[1]);
        // Frees the number again, as new descriptors take the lowest free one. If the pipe got 3
        // and 4, the child has closed 3, dup returns 3, and a limit of 3 leaves no number to give
        // out. Descriptor 4 stays usable for the report, because the limit applies to new
        // descriptors only.
        close(lowestFree);
        const rlimit limit{static_cast<rlim_t>(lowestFree), static_cast<rlim_t>(lowestFree)};
        setrlimit(RLIMIT_NOFILE, &limit);
        const auto opened = SimulatorRunner::Open(FastModule());
        const std::string told =
            opened ? std::string("started") : std::to_string(opened.Error()) + "|" + opened.Text();
        (void)!write(report[1], told.data(), told.size());
        // Leaves without exit handlers or flushing of stdio buffers, which the child copied from
        // the parent, and without returning into the test runner.
        _exit(0);
    }
    // As long as the parent held the write end open too, the read loop below would never see the
    // end of the data.
    close(report[1]);
    std::string told;
    char buffer[256];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) {
        told.append(buffer, static_cast<std::size_t>(n));
    }
    close(report[0]);
    // Collects the ended child so that it does not remain as a zombie.
    waitpid(child, nullptr, 0);
    EXPECT_EQ(told, std::to_string(EMFILE) + "|posix_openpt: " + std::strerror(EMFILE));
}

}  // namespace
}  // namespace telvix::sim
