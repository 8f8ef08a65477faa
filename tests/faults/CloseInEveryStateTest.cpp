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

enum class StateAtClose {
    Stopped,
    Opening,
    ConnectedIdle,
    ConnectedMidStream,
    Closing,
    MessageShown
};

std::string Name(StateAtClose state) {
    switch (state) {
        case StateAtClose::Stopped:
            return "Stopped";
        case StateAtClose::Opening:
            return "Opening";
        case StateAtClose::ConnectedIdle:
            return "ConnectedIdle";
        case StateAtClose::ConnectedMidStream:
            return "ConnectedMidStream";
        case StateAtClose::Closing:
            return "Closing";
        case StateAtClose::MessageShown:
            return "MessageShown";
    }
    return "?";
}

sim::RunnerOptions Flood() {
    sim::RunnerOptions options;
    options.framesPerSecond = 0;
    return options;
}

class CloseInEveryStateTest : public ::testing::TestWithParam<StateAtClose> {
  protected:
    CloseInEveryStateTest()
        : stream(GetParam() == StateAtClose::ConnectedMidStream
                     ? Required(sim::SimulatorRunner::Open(Flood()))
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

    std::optional<sim::PtyModule> line{Required(sim::PtyModule::Open())};
    std::unique_ptr<sim::SimulatorRunner> stream;
    std::string port;
    WindowUnderTest test;
    qint64 closeMs = -1;
    // The budget holds for a quiet machine; a busy one stretches it (see MachinePace).
    ::telvix::test::MachinePace pace;
};

TEST_P(CloseInEveryStateTest, EndsWithinASecondWithTheWorkerGone) {
    const int threadsBefore = ProgramThreads();
    switch (GetParam()) {
        case StateAtClose::Stopped:
            ASSERT_TRUE(test.StoppedLook());
            break;
        case StateAtClose::Opening:
            // The port's opening is reported to the window only once this test yields.
            test.PressStartStop();
            ASSERT_TRUE(test.Window().Link().Running());
            ASSERT_EQ(test.Caption(), "Start");
            break;
        case StateAtClose::ConnectedIdle:
            ASSERT_TRUE(test.Connect());
            break;
        case StateAtClose::ConnectedMidStream:
            ASSERT_TRUE(test.Connect());
            ASSERT_TRUE(WaitUntil([&] { return test.counter.accepted.size() >= 3; }, kHangGuardMs));
            break;
        case StateAtClose::Closing:
            ASSERT_TRUE(test.Connect());
            // The port's closing is reported to the window only once this test yields.
            test.PressStartStop();
            ASSERT_TRUE(test.Window().Link().Running());
            ASSERT_EQ(test.Caption(), "Stop");
            break;
        case StateAtClose::MessageShown:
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
                         ::testing::Values(StateAtClose::Stopped, StateAtClose::Opening,
                                           StateAtClose::ConnectedIdle,
                                           StateAtClose::ConnectedMidStream, StateAtClose::Closing,
                                           StateAtClose::MessageShown),
                         [](const auto& info) { return Name(info.param); });

}  // namespace
}  // namespace telvix::faults
