/*
 * Drives a TimerWheel with time points handed to Start and FireDue, so periods pass without any
 * sleeping. The fixture's callback appends the fired id to firings, and the tests check that list,
 * the count FireDue returns, NextDue and Running.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "replay/TimerWheel.h"

namespace telvix::replay {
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
    // A second Start with the same id replaces the first due time: 80 + 100 = 180 ms, so the check
    // at 150 ms finds nothing although 100 ms has passed.
    Start(1, 100ms, t0 + 80ms);
    EXPECT_EQ(wheel.FireDue(t0 + 150ms), 0u);
    EXPECT_EQ(wheel.FireDue(t0 + 180ms), 1u);
}

TEST_F(TimerWheelTest, ALateTimerFiresOnceAndCountsOnFromThen) {
    Start(1, 100ms, t0);
    EXPECT_EQ(wheel.FireDue(t0 + 450ms), 1u);
    // Counted from the late firing, 450 + 100, not from the old 100 ms grid, which would give 500.
    EXPECT_EQ(wheel.NextDue(), t0 + 550ms);
}

TEST_F(TimerWheelTest, FiresDueTimersInDueOrderAndACallbackMayStopAnother) {
    Start(2, 50ms, t0);
    Start(1, 60ms, t0);
    wheel.Start(3, 40ms, t0, [this](int fired) {
        firings.push_back(fired);
        wheel.Stop(2);
        wheel.Stop(fired);
    });
    // Due order is 3 (40 ms), 2 (50 ms), 1 (60 ms). Timer 3 stops 2 before its turn, so two fire,
    // not three.
    EXPECT_EQ(wheel.FireDue(t0 + 60ms), 2u);
    EXPECT_EQ(firings, (std::vector<int>{3, 1}));
    EXPECT_FALSE(wheel.Running(2));
    EXPECT_FALSE(wheel.Running(3));
    EXPECT_TRUE(wheel.Running(1));
}

}  // namespace
}  // namespace telvix::replay
