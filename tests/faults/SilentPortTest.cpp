// A port that opens but never sends: the window shows the link connected, decodes nothing,
// stays responsive without the worker burning the processor, and stops promptly.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>

#include "FaultSupport.h"
#include "PtyModule.h"
#include "controls/LogView.h"

namespace telvix::faults {
namespace {

std::chrono::microseconds ProcessCpuTime() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

TEST(SilentPortTest, ConnectedDecodesNothingStaysResponsiveAndStopsPromptly) {
    PtyModule line;
    WindowUnderTest test({line.DevicePath()});
    ASSERT_TRUE(test.Connect());

    // A second of silence, timed by the window's own timer.
    const auto cpuBefore = ProcessCpuTime();
    QElapsedTimer wall;
    wall.start();
    LatenessProbe probe;
    ASSERT_TRUE(WaitFor([&] { return probe.Ticks() >= 100; }, kHangGuardMs));
    const auto cpu = ProcessCpuTime() - cpuBefore;
    const auto elapsed = std::chrono::milliseconds(wall.elapsed());

    EXPECT_TRUE(test.ConnectedLook());
    EXPECT_TRUE(test.counter.accepted.empty());
    EXPECT_EQ(test.counter.rejected, 0);
    EXPECT_EQ(test.counter.replies, 0);
    EXPECT_TRUE(test.Window().RxLog().toPlainText().isEmpty());
    EXPECT_EQ(test.TextOf(ids::kCrcErrors), "0");
    EXPECT_LE(probe.MaxLatenessMs(), 100);
    // A worker polling in a loop would take the better part of a processor.
    EXPECT_LT(cpu, elapsed / 4) << "CPU " << cpu.count() << " us in " << elapsed.count() << " ms";

    QElapsedTimer stopping;
    stopping.start();
    test.PressStartStop();
    ASSERT_TRUE(test.WaitForStopped());
    EXPECT_LT(stopping.elapsed(), 1000);
    EXPECT_TRUE(test.Messages().empty());
}

}  // namespace
}  // namespace telvix::faults
