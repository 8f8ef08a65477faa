// The command bytes after a wake-up byte wait until the worker has taken it and the pause has
// passed. No worker runs here: the test takes bytes from the queue as the worker would.
#include "WorkerQueue.h"

#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <vector>

#include "EventLoopWait.h"
#include "protocol/CommandFrame.h"
#include "worker/SerialThread.h"

namespace telvix {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Bytes go in through `queue` and come out of the thread's TxQueue, which TakeAll() empties in the
// worker's place. The members refer to one another, so `port` comes before `thread` and `thread`
// before `queue`.
class WorkerQueueTest : public ::testing::Test {
  protected:
    Bytes TakeAll() {
        Bytes taken;
        // The loop ends when nothing is left; a zero data byte is still a byte and is taken.
        while (auto byte = thread.TxQueue.TakeFront()) {
            taken.push_back(*byte);
        }
        return taken;
    }
    void Queue(const Bytes& bytes) {
        for (std::uint8_t byte : bytes) {
            queue.QueueByte(byte);
        }
    }

    SerialPort port;
    SerialThread thread{port};
    WorkerQueue queue{thread};
};

TEST_F(WorkerQueueTest, CommandsWithoutWakeUpPassStraightThroughZeroDataBytesIncluded) {
    const Bytes reset{0xB6, 0x40, 0x00, 0x00, 0x00, 0x76};
    Queue(reset);
    Queue(reset);
    EXPECT_EQ(queue.Held(), 0u);
    Bytes twice = reset;
    twice.insert(twice.end(), reset.begin(), reset.end());
    EXPECT_EQ(TakeAll(), twice);
}

TEST_F(WorkerQueueTest, CommandFollowsThePauseAfterTheWorkerTookTheWakeUpByte) {
    const Bytes frame{0xB6, 0x41, 0x00, 0x00, 0x00, 0x77};
    // The second round shows that a finished pause leaves nothing behind that would disturb the
    // next wake-up.
    for (int command = 0; command < 2; ++command) {
        Queue({kWakeUpByte});
        Queue(frame);
        // The wake-up byte has gone straight to TxQueue; the six bytes of the frame are held.
        EXPECT_EQ(queue.Held(), 6u);
        EXPECT_EQ(TakeAll(), Bytes{kWakeUpByte});
        // Timing starts once the wake-up byte has been taken, so the time it spent in TxQueue does
        // not count towards the pause.
        const auto taken = std::chrono::steady_clock::now();
        ASSERT_TRUE(test::WaitUntil([this] { return !thread.TxQueue.Empty(); }, 5000));
        EXPECT_GE(std::chrono::steady_clock::now() - taken, 5700us);
        EXPECT_EQ(TakeAll(), frame);
    }
}

TEST_F(WorkerQueueTest, SecondCommandQueuedWhileTheFirstIsHeldKeepsItsOwnWakeUp) {
    const Bytes frame{0xB6, 0x40, 0x01, 0x01, 0x07, 0x7F};
    Queue({kWakeUpByte});
    Queue(frame);
    Queue({kWakeUpByte});
    Queue(frame);
    // The first wake-up byte has passed; held are the first frame, the second wake-up byte and the
    // second frame: 6 + 1 + 6 = 13.
    EXPECT_EQ(queue.Held(), 13u);
    Bytes onTheWire;
    // Bytes must be taken during the wait, since the second frame is released only after its own
    // wake-up byte has been taken. The total is twice 1 + 6 bytes.
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            const Bytes taken = TakeAll();
            onTheWire.insert(onTheWire.end(), taken.begin(), taken.end());
            return onTheWire.size() == 14;
        },
        5000));
    Bytes expected{kWakeUpByte};
    expected.insert(expected.end(), frame.begin(), frame.end());
    expected.push_back(kWakeUpByte);
    expected.insert(expected.end(), frame.begin(), frame.end());
    EXPECT_EQ(onTheWire, expected);
}

}  // namespace
}  // namespace telvix
