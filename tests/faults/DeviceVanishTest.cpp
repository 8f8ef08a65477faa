// The module's line disappearing under a connected window in the middle of a frame, again and
// again: without reconnection every time one message, the Stopped look, and nothing left
// behind; with it no message at all, the link back by itself each time, and nothing left
// behind either.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/protocol/TelemetryFrame.h"
#include "sim/PtyModule.h"
#include "tests/faults/FaultSupport.h"
#include "tests/outcome-support/Succeeded.h"
#include "tests/serial/PortLink.h"

namespace telvix::faults {
namespace {

using test::PortLink;

constexpr int kCycles = 100;
constexpr std::string_view kHalfFrame = "S000000 H08";
constexpr const char* kReadFailure = "Reading of serial communication has problem.";

TEST(DeviceVanishTest, HundredCutsMidFrameGiveOneMessageEachAndLeaveNothingBehind) {
    PortLink link;
    WindowUnderTest test({link.Path()});
    app::MonitorDialog& window = test.Window();
    const int threadsBefore = ProgramThreads();
    int fdsAfterFirst = 0;

    for (int cycle = 1; cycle <= kCycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        std::optional<sim::PtyModule> line(Required(sim::PtyModule::Open()));
        link.PointTo(line->DevicePath());
        ASSERT_TRUE(test.Connect());

        // A whole frame first: the cut of the last cycle must not have left the receiver
        // inside a frame.
        const std::string text = "S000000 H" + std::to_string(1000 + cycle) + " ";
        ASSERT_TRUE(WriteAll(line->MasterFd(), core::EncodeTelemetryFrame(text)));
        ASSERT_TRUE(WaitUntil(
            [&] { return test.counter.accepted.size() == static_cast<std::size_t>(cycle); },
            kHangGuardMs));
        EXPECT_EQ(test.counter.accepted.back(), core::EncodeTelemetryFrame(text));

        ASSERT_TRUE(WriteAll(line->MasterFd(), kHalfFrame));
        ASSERT_TRUE(
            WaitUntil([&] { return window.Monitor().ReceiveWriteOffset() == kHalfFrame.size(); },
                      kHangGuardMs));
        line.reset();

        ASSERT_TRUE(test.WaitForStopped());
        ASSERT_EQ(test.Messages().size(), static_cast<std::size_t>(cycle));
        EXPECT_EQ(WindowUnderTest::FirstLine(test.Messages().back()), kReadFailure);
        EXPECT_EQ(test.counter.rejected, 0);
        if (cycle == 1) {
            // The first message box may load what any later one reuses.
            fdsAfterFirst = OpenDescriptors();
        }
    }

    EXPECT_EQ(test.boxes.Seen().size(), static_cast<std::size_t>(kCycles));
    // No more than after the first cut: a descriptor left behind by each cut would add up to a
    // hundred, while one the first count caught in passing (a closing still under way) is gone.
    EXPECT_LE(OpenDescriptors(), fdsAfterFirst) << DescriptorTargets();
    EXPECT_TRUE(WaitUntil([&] { return ProgramThreads() == threadsBefore; }, 2000))
        << ProgramThreads() << " threads, " << threadsBefore << " before";
}

TEST(DeviceVanishTest, HundredCutsWithReconnectionComeBackBySelfWithoutAMessage) {
    PortLink link;
    WindowUnderTest test({link.Path()});
    app::MonitorDialog& window = test.Window();
    window.Link().SetReconnect(true);
    const int threadsBefore = ProgramThreads();
    int fdsAfterFirst = 0;
    const auto reconnected = [&] {
        return test.ConnectedLook() && !window.Link().WaitingForDevice() &&
               window.Link().Session().State() == serial::LinkState::Connected;
    };

    std::optional<sim::PtyModule> line(Required(sim::PtyModule::Open()));
    link.PointTo(line->DevicePath());
    ASSERT_TRUE(test.Connect());
    for (int cycle = 1; cycle <= kCycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        ASSERT_TRUE(WaitUntil(reconnected, kHangGuardMs));
        // Sent after the device came back: it arrives, whole, the cut frame before it dropped.
        const std::string text = "S000000 H" + std::to_string(1000 + cycle) + " ";
        ASSERT_TRUE(WriteAll(line->MasterFd(), core::EncodeTelemetryFrame(text)));
        ASSERT_TRUE(WaitUntil(
            [&] { return test.counter.accepted.size() == static_cast<std::size_t>(cycle); },
            kHangGuardMs));
        EXPECT_EQ(test.counter.accepted.back(), core::EncodeTelemetryFrame(text));

        ASSERT_TRUE(WriteAll(line->MasterFd(), kHalfFrame));
        ASSERT_TRUE(
            WaitUntil([&] { return window.Monitor().ReceiveWriteOffset() == kHalfFrame.size(); },
                      kHangGuardMs));
        line.reset();
        link.Remove();

        // Waiting for the device: still "Stop", the list still locked, no message.
        ASSERT_TRUE(WaitUntil([&] { return window.Link().WaitingForDevice(); }, kHangGuardMs));
        EXPECT_TRUE(test.ConnectedLook());
        EXPECT_TRUE(test.Messages().empty());
        if (cycle == 1) {
            fdsAfterFirst = OpenDescriptors();
        }
        line.emplace(Required(sim::PtyModule::Open()));
        link.PointTo(line->DevicePath());
    }
    ASSERT_TRUE(WaitUntil(reconnected, kHangGuardMs));
    EXPECT_EQ(test.counter.rejected, 0);
    EXPECT_TRUE(test.boxes.Seen().empty());

    // Stop while waiting ends the wait.
    line.reset();
    link.Remove();
    ASSERT_TRUE(WaitUntil([&] { return window.Link().WaitingForDevice(); }, kHangGuardMs));
    // No more than after the first cut: a descriptor left behind by each cut would add up to a
    // hundred, while one the first count caught in passing (a closing still under way) is gone.
    EXPECT_LE(OpenDescriptors(), fdsAfterFirst) << DescriptorTargets();
    test.PressStartStop();
    ASSERT_TRUE(test.WaitForStopped());
    EXPECT_FALSE(window.Link().WaitingForDevice());
    EXPECT_TRUE(test.boxes.Seen().empty());
    EXPECT_TRUE(WaitUntil([&] { return ProgramThreads() == threadsBefore; }, 2000))
        << ProgramThreads() << " threads, " << threadsBefore << " before";
}

}  // namespace
}  // namespace telvix::faults
