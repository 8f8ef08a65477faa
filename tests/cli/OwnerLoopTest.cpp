#include <gtest/gtest.h>

#include <chrono>

#include "cli/LiveDecoder.h"
#include "cli/OwnerLoop.h"
#include "core/display/IndicatorTable.h"
#include "core/protocol/TelemetryFrame.h"

namespace telvix::cli {
namespace {

using namespace std::chrono_literals;
using Clock = OwnerLoop::Clock;

// The live decoder's pulse LEDs go off when their timer fires, as in the window; decoding a
// file has no timers and keeps them until the next frame.
TEST(LiveDecoderTest, EndsARemotePulseWhenItsTimerFires) {
    OwnerLoop loop;
    LiveDecoder decoder(loop.Timers());
    for (char c : core::EncodeTelemetryFrame("S000001 ")) {
        decoder.OnByte(static_cast<std::uint8_t>(c));
    }
    ASSERT_EQ(decoder.Monitor().Indicators()[core::Led::RemoteLock], 1);
    ASSERT_TRUE(loop.Timers().NextDue());

    EXPECT_TRUE(loop.RunFor(
        10s, [&] { return decoder.Monitor().Indicators()[core::Led::RemoteLock] == 0; }));
    EXPECT_FALSE(loop.Timers().NextDue()) << "the pulse stops its timer";
    EXPECT_TRUE(decoder.Display().RunningTimers().empty());
}

TEST(OwnerLoopTest, RunsPostedClosuresAndStopsAtItsDeadline) {
    OwnerLoop loop;
    int ran = 0;
    loop.Queue().Post([&] { ++ran; });
    EXPECT_TRUE(loop.RunFor(10s, [&] { return ran == 1; }));
    const auto start = Clock::now();
    EXPECT_FALSE(loop.RunFor(30ms, [] { return false; }));
    EXPECT_GE(Clock::now() - start, 30ms);
}

}  // namespace
}  // namespace telvix::cli
