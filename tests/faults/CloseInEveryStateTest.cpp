// The window closed in every state of the link ends within a second, with its worker thread
// gone: stopped, opening, connected and idle, connected in the middle of a stream, closing, and
// while a message box waits for the operator.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "sim/PtyModule.h"
#include "sim/SimulatorRunner.h"
#include "tests/faults/FaultSupport.h"
#include "tests/outcome-support/Succeeded.h"
#include "tests/wait-support/MachinePace.h"

namespace telvix::faults {
namespace {

constexpr qint64 kCloseBudgetMs = 1000;

enum class LinkState { Stopped, Opening, ConnectedIdle, ConnectedMidStream, Closing, MessageShown };

std::string Name(LinkState state) {
    switch (state) {
        case LinkState::Stopped:
            return "Stopped";
        case LinkState::Opening:
            return "Opening";
        case LinkState::ConnectedIdle:
            return "ConnectedIdle";
        case LinkState::ConnectedMidStream:
            return "ConnectedMidStream";
        case LinkState::Closing:
            return "Closing";
        case LinkState::MessageShown:
            return "MessageShown";
    }
    return "?";
}

RunnerOptions Flood() {
    RunnerOptions options;
    options.framesPerSecond = 0;
    return options;
}

class CloseInEveryStateTest : public ::testing::TestWithParam<LinkState> {
  protected:
    CloseInEveryStateTest()
        : stream(GetParam() == LinkState::ConnectedMidStream
                     ? Required(SimulatorRunner::Open(Flood()))
                     : nullptr),
          port(stream ? stream->DevicePath() : line->DevicePath()),
          test({port}) {
        // Running before the window exists, so that only the worker comes and goes; it waits
        // while nobody reads the line.
        if (stream) {
            stream->Start();
        }
    }

    // Closes the window as the operator does and waits for everything to have ended: the
    // window hidden, no message box left, the worker thread gone.
    qint64 CloseAllowanceMs() const {
        return pace.Allow(std::chrono::milliseconds(kCloseBudgetMs)).count();
    }

    void CloseAndWatch(int threadsBefore) {
        QElapsedTimer clock;
        clock.start();
        test.Window().close();
        const bool ended = WaitUntil(
            [&] {
                return !test.Window().isVisible() && MessageBoxOperator::OpenBox() == nullptr &&
                       ProgramThreads() == threadsBefore - 1;
            },
            kHangGuardMs);
        closeMs = clock.elapsed();
        EXPECT_TRUE(ended) << ProgramThreads() << " threads, " << threadsBefore << " before";
        EXPECT_FALSE(test.Window().Link().Running());
    }

    std::optional<PtyModule> line{Required(PtyModule::Open())};
    std::unique_ptr<SimulatorRunner> stream;
    std::string port;
    WindowUnderTest test;
    qint64 closeMs = -1;
    // The budget holds for a quiet machine; a busy one stretches it (see MachinePace).
    ::telvix::test::MachinePace pace;
};

TEST_P(CloseInEveryStateTest, EndsWithinASecondWithTheWorkerGone) {
    const int threadsBefore = ProgramThreads();
    switch (GetParam()) {
        case LinkState::Stopped:
            ASSERT_TRUE(test.StoppedLook());
            break;
        case LinkState::Opening:
            // The port's opening is reported to the window only once this test yields.
            test.PressStartStop();
            ASSERT_TRUE(test.Window().Link().Running());
            ASSERT_EQ(test.Caption(), "Start");
            break;
        case LinkState::ConnectedIdle:
            ASSERT_TRUE(test.Connect());
            break;
        case LinkState::ConnectedMidStream:
            ASSERT_TRUE(test.Connect());
            ASSERT_TRUE(WaitUntil([&] { return test.counter.accepted.size() >= 3; }, kHangGuardMs));
            break;
        case LinkState::Closing:
            ASSERT_TRUE(test.Connect());
            // The port's closing is reported to the window only once this test yields.
            test.PressStartStop();
            ASSERT_TRUE(test.Window().Link().Running());
            ASSERT_EQ(test.Caption(), "Stop");
            break;
        case LinkState::MessageShown:
            // The box waits in a loop of its own: the operator closes the window from there.
            test.boxes.OnShown([&](QMessageBox&) { CloseAndWatch(threadsBefore); });
            ASSERT_TRUE(test.Connect());
            line.reset();
            ASSERT_TRUE(WaitUntil([&] { return closeMs >= 0; }, kHangGuardMs));
            EXPECT_EQ(test.boxes.Seen().size(), 1u);
            EXPECT_LE(closeMs, CloseAllowanceMs());
            return;
    }
    CloseAndWatch(threadsBefore);
    EXPECT_LE(closeMs, CloseAllowanceMs());
}

INSTANTIATE_TEST_SUITE_P(States, CloseInEveryStateTest,
                         ::testing::Values(LinkState::Stopped, LinkState::Opening,
                                           LinkState::ConnectedIdle, LinkState::ConnectedMidStream,
                                           LinkState::Closing, LinkState::MessageShown),
                         [](const auto& info) { return Name(info.param); });

}  // namespace
}  // namespace telvix::faults
