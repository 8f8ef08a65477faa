/*
 * Checks timers that are driven by the caller, then the loop and the live decoder that rely on
 * them. The wheel tests pass in every time point as an offset from t0, so nothing sleeps and the
 * results are exact. The decoder and loop tests run on real time, where the 10 s limits are only
 * upper bounds, since RunFor returns once its condition holds.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "LiveDecoder.h"
#include "OwnerLoop.h"
#include "TimerWheel.h"
#include "display/IndicatorTable.h"
#include "protocol/TelemetryFrame.h"

namespace telvix::cli {
namespace {

using namespace std::chrono_literals;
using Clock = TimerWheel::Clock;

class TimerWheelTest : public ::testing::Test {
  protected:
    void Start(int id, std::chrono::milliseconds period, Clock::time_point now) {
        wheel.Start(id, period, now, [this](int fired) { firings.push_back(fired); });
    }

    const Clock::time_point t0 = Clock::now();
    TimerWheel wheel;
    std::vector<int> firings;
};

TEST_F(TimerWheelTest, FiresEveryPeriodUntilStopped) {
    Start(1, 100ms, t0);
    EXPECT_EQ(wheel.NextDue(), t0 + 100ms);
    EXPECT_EQ(wheel.FireDue(t0 + 99ms), 0u);
    EXPECT_EQ(wheel.FireDue(t0 + 100ms), 1u);
    EXPECT_EQ(wheel.NextDue(), t0 + 200ms);
    EXPECT_EQ(wheel.FireDue(t0 + 200ms), 1u);
    wheel.Stop(1);
    EXPECT_EQ(wheel.NextDue(), std::nullopt);
    EXPECT_EQ(wheel.FireDue(t0 + 300ms), 0u);
    EXPECT_EQ(firings, (std::vector<int>{1, 1}));
}

TEST_F(TimerWheelTest, RestartingPutsOffTheNextFiring) {
    Start(1, 100ms, t0);
    // The second start replaces the first: the firing due at 100 ms moves to 180 ms.
    Start(1, 100ms, t0 + 80ms);
    EXPECT_EQ(wheel.FireDue(t0 + 150ms), 0u);
    EXPECT_EQ(wheel.FireDue(t0 + 180ms), 1u);
}

TEST_F(TimerWheelTest, ALateTimerFiresOnceAndCountsOnFromThen) {
    Start(1, 100ms, t0);
    // The firings missed at 200, 300 and 400 ms are not made up, and the next is a full period
    // after the late one, at 550 ms, not 500.
    EXPECT_EQ(wheel.FireDue(t0 + 450ms), 1u);
    EXPECT_EQ(wheel.NextDue(), t0 + 550ms);
}

TEST_F(TimerWheelTest, FiresDueTimersInDueOrderAndACallbackMayStopAnother) {
    Start(2, 50ms, t0);
    Start(1, 60ms, t0);
    // At 60 ms all three are due, in the order 3, 2, 1. Timer 3 stops timer 2 before its turn, so
    // only two fire. It also stops itself, which must hold after its callback returns.
    wheel.Start(3, 40ms, t0, [this](int fired) {
        firings.push_back(fired);
        wheel.Stop(2);
        wheel.Stop(fired);
    });
    EXPECT_EQ(wheel.FireDue(t0 + 60ms), 2u);
    EXPECT_EQ(firings, (std::vector<int>{3, 1}));
    EXPECT_FALSE(wheel.Running(2));
    EXPECT_FALSE(wheel.Running(3));
    EXPECT_TRUE(wheel.Running(1));
}

// The live decoder's pulse LEDs go off when their timer fires, as in the window; decoding a
// file has no timers and keeps them until the next frame.
TEST(LiveDecoderTest, EndsARemotePulseWhenItsTimerFires) {
    OwnerLoop loop;
    LiveDecoder decoder(loop.Timers());
    for (char c : EncodeTelemetryFrame("S000001 ")) {
        decoder.OnByte(static_cast<std::uint8_t>(c));
    }
    ASSERT_EQ(decoder.Monitor().Indicators()[Led::RemoteLock], 1);
    ASSERT_TRUE(loop.Timers().NextDue());

    EXPECT_TRUE(
        loop.RunFor(10s, [&] { return decoder.Monitor().Indicators()[Led::RemoteLock] == 0; }));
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
