// The command bytes after a wake-up byte wait until the worker has taken it and the pause has
// passed, timed by the window's own timers on its event loop. No worker runs here: the test
// takes bytes from the queue as the worker would.
#include <gtest/gtest.h>

#include <QObject>
#include <QTest>
#include <chrono>
#include <deque>
#include <memory>
#include <vector>

#include "app/link/TimerDeferral.h"
#include "core/protocol/CommandFrame.h"
#include "core/protocol/MonotonicClock.h"
#include "serial/link/TransmitQueue.h"
#include "serial/link/WakeUpPacer.h"
#include "tests/window-support/EventLoopWait.h"

namespace telvix::app {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// The worker's transmit queue, drained by the test.
class HandDrainedQueue : public serial::TransmitQueue {
  public:
    bool IsRunning() const override { return true; }
    void QueueByte(std::uint8_t byte) override { m_bytes.push_back(byte); }
    bool Drained() const override { return m_bytes.empty(); }

    Bytes TakeAll() {
        Bytes taken(m_bytes.begin(), m_bytes.end());
        m_bytes.clear();
        return taken;
    }

  private:
    std::deque<std::uint8_t> m_bytes;
};

class WakeUpPacerTest : public ::testing::Test {
  protected:
    void Queue(const Bytes& bytes) {
        for (std::uint8_t byte : bytes) {
            pacer.QueueByte(byte);
        }
    }

    HandDrainedQueue queue;
    core::SteadyClock clock;
    QObject timerContext;
    serial::WakeUpPacer pacer{queue, clock, TimerDeferral(timerContext)};
};

TEST_F(WakeUpPacerTest, CommandsWithoutWakeUpPassStraightThroughZeroDataBytesIncluded) {
    const Bytes reset{0xB6, 0x40, 0x00, 0x00, 0x00, 0x76};
    Queue(reset);
    Queue(reset);
    EXPECT_EQ(pacer.Held(), 0u);
    Bytes twice = reset;
    twice.insert(twice.end(), reset.begin(), reset.end());
    EXPECT_EQ(queue.TakeAll(), twice);
}

TEST_F(WakeUpPacerTest, CommandFollowsThePauseAfterTheWorkerTookTheWakeUpByte) {
    const Bytes frame{0xB6, 0x41, 0x00, 0x00, 0x00, 0x77};
    for (int command = 0; command < 2; ++command) {
        Queue({core::kWakeUpByte});
        Queue(frame);
        EXPECT_EQ(pacer.Held(), 6u);
        EXPECT_EQ(queue.TakeAll(), Bytes{core::kWakeUpByte});
        const auto taken = std::chrono::steady_clock::now();
        ASSERT_TRUE(test::WaitUntil([this] { return !queue.Drained(); }, 5000));
        EXPECT_GE(std::chrono::steady_clock::now() - taken, 5700us);
        EXPECT_EQ(queue.TakeAll(), frame);
    }
}

TEST_F(WakeUpPacerTest, SecondCommandQueuedWhileTheFirstIsHeldKeepsItsOwnWakeUp) {
    const Bytes frame{0xB6, 0x40, 0x01, 0x01, 0x07, 0x7F};
    Queue({core::kWakeUpByte});
    Queue(frame);
    Queue({core::kWakeUpByte});
    Queue(frame);
    EXPECT_EQ(pacer.Held(), 13u);
    Bytes onTheWire;
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            const Bytes taken = queue.TakeAll();
            onTheWire.insert(onTheWire.end(), taken.begin(), taken.end());
            return onTheWire.size() == 14;
        },
        5000));
    Bytes expected{core::kWakeUpByte};
    expected.insert(expected.end(), frame.begin(), frame.end());
    expected.push_back(core::kWakeUpByte);
    expected.insert(expected.end(), frame.begin(), frame.end());
    EXPECT_EQ(onTheWire, expected);
}

// The timers belong to their context: a pacer's wait still pending when the window goes away
// ends with it.
TEST_F(WakeUpPacerTest, AWaitPendingWhenTheTimerContextGoesAwayNeverRuns) {
    auto context = std::make_unique<QObject>();
    QObject survivor;
    int ran = 0;
    bool laterRan = false;
    TimerDeferral (*context)(1ms, [&ran] { ++ran; });
    // Due after the first: once it has run, the first would have run too.
    TimerDeferral(survivor)(5ms, [&laterRan] { laterRan = true; });
    context.reset();
    ASSERT_TRUE(test::WaitUntil([&] { return laterRan; }, 5000));
    EXPECT_EQ(ran, 0);
}

}  // namespace
}  // namespace telvix::app
