// A port that opens but never sends: the window shows the link connected, decodes nothing,
// stays responsive without the worker burning the processor, and stops promptly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/controls/LogView.h"
#include "sim/PtyModule.h"
#include "tests/faults/FaultSupport.h"
#include "tests/outcome-support/Succeeded.h"
#include "tests/wait-support/MachinePace.h"

namespace telvix::faults {
namespace {

// Processor time of every thread but the window's own, whose tests and timers are busy on
// purpose: in practice, the worker's.
std::chrono::milliseconds CpuOfOtherThreads() {
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    long ticks = 0;
    const std::string self = std::to_string(getpid());
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (task.path().filename() == self) {
            continue;
        }
        std::ifstream stat(task.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // After the command name in parentheses: state and eleven more fields, then utime and
        // stime.
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::string skipped;
        for (int i = 0; i < 11; ++i) {
            fields >> skipped;
        }
        long user = 0;
        long system = 0;
        fields >> user >> system;
        ticks += user + system;
    }
    return std::chrono::milliseconds(ticks * 1000 / ticksPerSecond);
}

TEST(SilentPortTest, ConnectedDecodesNothingStaysResponsiveAndStopsPromptly) {
    sim::PtyModule line = Required(sim::PtyModule::Open());
    WindowUnderTest test({line.DevicePath()});
    ASSERT_TRUE(test.Connect());

    // A second of silence, timed by the window's own timer.
    const auto cpuBefore = CpuOfOtherThreads();
    QElapsedTimer wall;
    wall.start();
    LatenessProbe probe;
    ASSERT_TRUE(WaitUntil([&] { return probe.Ticks() >= 100; }, kHangGuardMs));
    const auto cpu = CpuOfOtherThreads() - cpuBefore;
    const auto elapsed = std::chrono::milliseconds(wall.elapsed());

    EXPECT_TRUE(test.ConnectedLook());
    EXPECT_TRUE(test.counter.accepted.empty());
    EXPECT_EQ(test.counter.rejected, 0);
    EXPECT_EQ(test.counter.replies, 0);
    EXPECT_TRUE(test.Window().RxLog().toPlainText().isEmpty());
    EXPECT_EQ(test.TextOf(core::ids::kCrcErrors), "0");
    EXPECT_LE(probe.WindowLatenessMs(), 100)
        << "timer " << probe.MaxLatenessMs() << " ms late, a bare thread "
        << probe.BareThreadMaxLatenessMs() << " ms";
    // A worker polling in a loop would take the better part of a processor.
    EXPECT_LT(cpu, elapsed / 10) << "worker's CPU " << cpu.count() << " ms in " << elapsed.count()
                                 << " ms";

    ::telvix::test::MachinePace pace;
    QElapsedTimer stopping;
    stopping.start();
    test.PressStartStop();
    ASSERT_TRUE(test.WaitForStopped());
    EXPECT_LT(stopping.elapsed(), pace.Allow(std::chrono::milliseconds(1000)).count());
    EXPECT_TRUE(test.Messages().empty());
}

}  // namespace
}  // namespace telvix::faults
