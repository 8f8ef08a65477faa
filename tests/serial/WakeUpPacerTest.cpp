// The wake-up pacer on a simulated clock: a worker that takes one queued byte per period, a
// deferral that runs callbacks when the clock reaches them. Every case checks that all bytes
// reach the worker in order, that each byte after a wake-up byte is taken at least the pause
// after the wake-up byte was, and that nothing else is held.
#include "serial/link/WakeUpPacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/protocol/CommandSender.h"

namespace telvix::serial {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Nanoseconds = std::chrono::nanoseconds;

class PacerClock : public core::MonotonicClock {
  public:
    Nanoseconds Now() override { return now; }
    Nanoseconds now{0};
};

// The worker's transmit queue; the simulated worker takes from its front.
class FakeWorkerQueue : public TransmitQueue {
  public:
    bool IsRunning() const override { return running; }
    void QueueByte(std::uint8_t byte) override { waiting.push_back(byte); }
    bool Drained() const override { return waiting.empty(); }

    bool running = true;
    std::deque<std::uint8_t> waiting;
};

class FakeDeferral {
  public:
    explicit FakeDeferral(PacerClock& clock) : m_clock(clock) {}

    WakeUpPacer::Deferral Function() {
        return [this](Nanoseconds delay, WakeUpPacer::Callback callback) {
            requested.push_back(delay);
            m_pending.push_back({m_clock.now + delay, std::move(callback)});
        };
    }

    // Runs every callback that is due, in due order, those they defer included.
    void RunDue() {
        for (;;) {
            const auto due =
                std::min_element(m_pending.begin(), m_pending.end(),
                                 [](const Pending& a, const Pending& b) { return a.due < b.due; });
            if (due == m_pending.end() || due->due > m_clock.now) {
                return;
            }
            const WakeUpPacer::Callback callback = std::move(due->callback);
            m_pending.erase(due);
            callback();
        }
    }

    std::vector<Nanoseconds> requested;

  private:
    struct Pending {
        Nanoseconds due;
        WakeUpPacer::Callback callback;
    };

    PacerClock& m_clock;
    std::vector<Pending> m_pending;
};

const Bytes kRead{0xB6, 0x41, 0x00, 0x00, 0x00, 0x77};
const Bytes kReset{0xB6, 0x40, 0x00, 0x00, 0x00, 0x76};
// 0xB6 + 0x4A overflows into a 7-bit sum of 00: a command that ends in a 00 byte.
const Bytes kZeroSum{0xB6, 0x4A, 0x00, 0x00, 0x00, 0x00};

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes joined;
    for (const Bytes& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

struct Case {
    std::string name;
    Bytes queued;                             // queued at once, as the sender does after its pause
    std::set<std::size_t> wakeUps;            // positions of the wake-up bytes in `queued`
    std::size_t heldAfterQueueing;            // what the pacer holds right after
    Nanoseconds workerPeriod = 1ms;           // the worker takes one byte this often
    Nanoseconds stoppedFor = Nanoseconds(0);  // the link runs only after this long
};

struct Taken {
    std::uint8_t byte;
    Nanoseconds at;
};

class WakeUpPacerTest : public ::testing::TestWithParam<Case> {
  protected:
    // Advances the clock in small steps; the worker takes a byte each period while running.
    std::vector<Taken> RunFor(Nanoseconds duration) {
        std::vector<Taken> taken;
        const Nanoseconds end = clock.now + duration;
        Nanoseconds nextTake = clock.now + GetParam().workerPeriod;
        while (clock.now < end) {
            clock.now += 100us;
            deferral.RunDue();
            if (queue.running && clock.now >= nextTake && !queue.waiting.empty()) {
                taken.push_back({queue.waiting.front(), clock.now});
                queue.waiting.pop_front();
                nextTake = clock.now + GetParam().workerPeriod;
            }
        }
        return taken;
    }

    PacerClock clock;
    FakeWorkerQueue queue;
    FakeDeferral deferral{clock};
    WakeUpPacer pacer{queue, clock, deferral.Function()};
};

TEST_P(WakeUpPacerTest, HoldsOnlyWhatFollowsAWakeUpByteAndOnlyForThePause) {
    const Case& c = GetParam();
    queue.running = c.stoppedFor == Nanoseconds(0);
    for (const std::uint8_t byte : c.queued) {
        pacer.QueueByte(byte);
    }
    EXPECT_EQ(pacer.Held(), c.heldAfterQueueing);
    EXPECT_TRUE(pacer.IsRunning() == queue.running);

    if (!queue.running) {
        const std::size_t waitsBefore = deferral.requested.size();
        EXPECT_TRUE(RunFor(c.stoppedFor).empty());
        EXPECT_EQ(pacer.Held(), c.heldAfterQueueing) << "held bytes wait for the next connection";
        // Without a connection the pacer looks now and then, not every millisecond.
        EXPECT_LE(deferral.requested.size() - waitsBefore,
                  c.stoppedFor / WakeUpPacer::kPollWhileStopped + 1);
        queue.running = true;
    }
    const std::vector<Taken> taken = RunFor(200ms);
    EXPECT_EQ(pacer.Held(), 0u);
    Bytes onTheWire;
    for (const Taken& t : taken) {
        onTheWire.push_back(t.byte);
    }
    ASSERT_EQ(onTheWire, c.queued);
    for (const std::size_t wakeUp : c.wakeUps) {
        // The wake-up byte is on the line for a character time after the worker took it; the
        // module's pause counts from its end.
        const Nanoseconds wakeUpEnds = taken[wakeUp].at + WakeUpPacer::kWakeUpByteOnLine;
        EXPECT_GE(taken[wakeUp + 1].at - wakeUpEnds, core::CommandSender::kWakeUpPause)
            << "after the wake-up byte at " << wakeUp;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, WakeUpPacerTest,
    ::testing::Values(
        Case{"ZeroDataBytesInsideCommandsAreNoWakeUp", Join({kReset, kReset}), {}, 0},
        Case{"ACommandEndingInZeroIsFollowedByAPlainCommand", Join({kZeroSum, kRead}), {}, 0},
        Case{"WakeUpByteThenCommand", Join({{0x00}, kRead}), {0}, 6},
        Case{"TwoCommandsBackToBackEachWithItsWakeUp",
             Join({{0x00}, kRead, {0x00}, kReset}),
             {0, 7},
             13},
        Case{"WakeUpAfterAWholeCommand", Join({kReset, {0x00}, kRead}), {6}, 6},
        Case{"AnyByteOtherThanTheStartWhereACommandBeginsWakes", Join({{0x55}, kRead}), {0}, 6},
        // The worker takes the wake-up byte only 4 ms after it was queued: the pause counts
        // from the taking, not the queueing.
        Case{"ASlowWorkerStillLeavesThePauseAfterItTookTheByte",
             Join({{0x00}, kRead, {0x00}, kReset}),
             {0, 7},
             13,
             4ms},
        Case{"BytesHeldOnAStoppedLinkWaitForTheNextConnection",
             Join({{0x00}, kRead}),
             {0},
             6,
             1ms,
             300ms}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(WakeUpPacerLifetime, AWaitThatEndsAfterThePacerIsGoneDoesNothing) {
    PacerClock clock;
    FakeWorkerQueue queue;
    FakeDeferral deferral{clock};
    auto pacer = std::make_unique<WakeUpPacer>(queue, clock, deferral.Function());
    for (const std::uint8_t byte : Join({{0x00}, kRead})) {
        pacer->QueueByte(byte);
    }
    ASSERT_FALSE(deferral.requested.empty());
    pacer.reset();
    queue.waiting.clear();
    clock.now += 1s;
    deferral.RunDue();
    EXPECT_TRUE(queue.waiting.empty());
}

}  // namespace
}  // namespace telvix::serial
