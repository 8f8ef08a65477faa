#include "serial/worker/SerialThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "serial/owner/EventQueue.h"
#include "serial/owner/OwnerThreadInvoker.h"
#include "serial/owner/OwnerThreadMessageSink.h"
#include "serial/port/PortMessages.h"
#include "tests/serial/PseudoTerminal.h"
#include "tests/serial/RecordingMessageSink.h"
#include "tests/wait-support/WaitFor.h"

namespace telvix::serial {
namespace {

using namespace std::chrono_literals;
using Events = std::vector<std::string>;

// An owner that reacts to the notifications as the window does and keeps a log of them, of
// the messages it was shown and of the bytes it took, all on the owner's (test's) thread.
class TestOwner : public SerialOwner {
  public:
    explicit TestOwner(SerialThread& thread) : m_thread(thread) {}

    void OnSerialNotification(SerialNotification message) override {
        switch (message) {
            case WM_PORT_OPENED:
                events.push_back("opened");
                if (m_thread.m_bRunning != 0) {
                    m_thread.PurgePort();
                }
                Call(onOpened);
                break;
            case WM_BYTE_RECEIVED:
                ++notifiedBytes;
                if (leaveByteUntaken) {
                    break;
                }
                if (takeBatches) {
                    m_thread.TakeReceivedBytes(m_batch);
                    received.insert(received.end(), m_batch.begin(), m_batch.end());
                    largestBatch = std::max(largestBatch, m_batch.size());
                    Call(onByte);
                    break;
                }
                received.push_back(m_thread.TakeReceivedByte());
                Call(onByte);
                break;
            case WM_PORT_CLOSED:
                events.push_back("closed");
                Call(onClosed);
                break;
            case WM_PORT_ERROR:
                events.push_back("error");
                m_thread.Stop();
                break;
        }
    }

    void ShowMessage(const std::string& text) {
        events.push_back("message: " + test::FirstLine(text));
    }

    int Count(const std::string& event) const {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }

    Events events;
    std::vector<std::uint8_t> received;
    int notifiedBytes = 0;
    bool leaveByteUntaken = false;
    bool takeBatches = false;
    std::size_t largestBatch = 0;
    std::function<void()> onOpened;
    std::function<void()> onByte;
    std::function<void()> onClosed;

  private:
    static void Call(const std::function<void()>& hook) {
        if (hook) {
            hook();
        }
    }

    SerialThread& m_thread;
    std::vector<std::uint8_t> m_batch;
};

// The module's end of the line with a clock. Looking again and again in the caller's own loop
// times each arrival to a few microseconds, where a reader thread would add its own wake-up; the
// yield leaves the core to the worker when every other core is busy.
class TimedLine {
  public:
    using Clock = std::chrono::steady_clock;

    explicit TimedLine(test::PseudoTerminal& pty) : m_pty(pty) {}

    void WatchUntil(Clock::time_point end) {
        while (Clock::now() < end) {
            Look();
        }
    }

    // False when `count` bytes have not come within `timeout`.
    bool WatchFor(std::size_t count, std::chrono::milliseconds timeout) {
        const auto end = Clock::now() + timeout;
        while (bytes.size() < count && Clock::now() < end) {
            Look();
        }
        return bytes.size() >= count;
    }

    std::vector<std::uint8_t> bytes;
    std::vector<Clock::time_point> arrivals;

  private:
    void Look() {
        const auto now = Clock::now();
        for (const std::uint8_t byte : m_pty.DrainFromPort()) {
            bytes.push_back(byte);
            arrivals.push_back(now);
        }
        std::this_thread::yield();
    }

    test::PseudoTerminal& m_pty;
};

class SerialThreadTest : public testing::Test {
  protected:
    void SetUp() override {
        port.SetMessageSink(&messages);
        thread.SetOwner(&owner, &invoker);
        ASSERT_TRUE(thread.Create());
    }

    void TearDown() override { thread.Shutdown(); }

    bool RunUntil(const std::function<bool()>& done) { return queue.RunUntil(done, 30s); }
    bool RunUntilEvents(const std::string& event, int count = 1) {
        return RunUntil([&] { return owner.Count(event) >= count; });
    }
    bool WaitUntilParked() {
        return test::WaitFor([&] { return thread.m_bRunning == 0; });
    }

    // Sends as the window does to a sleeping module: the wake-up byte, a busy pause of `pause`,
    // the frame. Returns how long the line stayed quiet between the wake-up byte and the frame;
    // nothing when the line did not carry exactly those bytes.
    std::optional<std::chrono::nanoseconds> QuietAfterWakeUpByte(
        const std::vector<std::uint8_t>& frame, std::chrono::microseconds pause) {
        TimedLine line(pty);
        thread.QueueByte(0x00);
        line.WatchUntil(TimedLine::Clock::now() + pause);
        for (const std::uint8_t byte : frame) {
            thread.QueueByte(byte);
        }
        std::vector<std::uint8_t> expected{0x00};
        expected.insert(expected.end(), frame.begin(), frame.end());
        if (!line.WatchFor(expected.size(), 10s) || line.bytes != expected) {
            return std::nullopt;
        }
        return line.arrivals[1] - line.arrivals[0];
    }

    test::PseudoTerminal pty;
    EventQueue queue;
    OwnerThreadInvoker invoker{queue.Poster()};
    SerialPort port;
    TestOwner owner{thread};
    OwnerThreadMessageSink messages{invoker,
                                    [this](const std::string& t) { owner.ShowMessage(t); }};
    SerialThread thread{port};
};

TEST_F(SerialThreadTest, ConnectionDeliversEveryByteInOrderAndSendsQueuedBytes) {
    ASSERT_TRUE(thread.Start(pty.SlavePath()));
    ASSERT_TRUE(RunUntilEvents("opened"));

    std::vector<std::uint8_t> incoming = test::EveryByteValue();
    incoming.insert(incoming.end(), {'\r', '\n', 'S', 'Z', 0x00, 0xB6});
    pty.WriteToPort(incoming);
    ASSERT_TRUE(RunUntil([&] { return owner.received.size() >= incoming.size(); }));
    EXPECT_EQ(owner.received, incoming);

    const std::vector<std::uint8_t> outgoing{0xB6, 0x41, 0x00, '\r', '\n', 0xFF, 0x11, 0x13};
    for (const std::uint8_t byte : outgoing) {
        thread.QueueByte(byte);
    }
    EXPECT_EQ(pty.ReadFromPort(outgoing.size(), 10s), outgoing);

    thread.Stop();
    ASSERT_TRUE(RunUntilEvents("closed"));
    EXPECT_EQ(owner.events, (Events{"opened", "closed"}));
    EXPECT_TRUE(WaitUntilParked());
    EXPECT_EQ(port.IsOpen(), 0);
}

// The window wakes a sleeping module with one byte, busy-waits 5.7 ms and then queues the
// command, and the module needs that pause on the line. So a byte queued on an idle link must
// leave at once: a worker that sent it only at the end of a timed turn would shorten the pause by
// up to a turn, and a worker that held it back would run it into the frame.
TEST_F(SerialThreadTest, ByteQueuedOnAnIdleLinkLeavesAtOnceSoTheWakeUpPauseReachesTheLine) {
    constexpr std::chrono::microseconds kPause{5700};
    // The worker wakes once for the wake-up byte and once for the frame; the line's pause is the
    // window's plus the difference of those two wake-ups, some tens of microseconds.
    constexpr std::chrono::microseconds kWakeUpSpread{200};
    // A wake-up that the scheduler delayed (every core busy for a moment) does not come back
    // attempt after attempt; a delay that the worker makes does.
    constexpr int kAttempts = 8;
    constexpr int kRounds = 20;
    const std::vector<std::uint8_t> readProgram{0xB6, 0x41, 0x00, 0x00, 0x00, 0x77};
    ASSERT_TRUE(thread.Start(pty.SlavePath()));
    ASSERT_TRUE(RunUntilEvents("opened"));

    for (int round = 0; round < kRounds; ++round) {
        std::chrono::nanoseconds longest{0};
        for (int attempt = 0; attempt < kAttempts && longest < kPause - kWakeUpSpread; ++attempt) {
            const auto quiet = QuietAfterWakeUpByte(readProgram, kPause);
            ASSERT_TRUE(quiet.has_value()) << "the line did not carry 00 and the frame";
            longest = std::max(longest, *quiet);
        }
        EXPECT_GE(longest, kPause - kWakeUpSpread) << "round " << round;
    }
}

// The worker reads no byte while one waits to be taken, and sleeps meanwhile; the take itself
// must wake it.
TEST_F(SerialThreadTest, AByteTakenAfterItsNotificationLetsTheNextOneIn) {
    owner.leaveByteUntaken = true;
    ASSERT_TRUE(thread.Start(pty.SlavePath()));
    ASSERT_TRUE(RunUntilEvents("opened"));
    pty.WriteToPort({'A', 'B'});
    ASSERT_TRUE(RunUntil([&] { return owner.notifiedBytes == 1; }));
    // A byte sent now shows that the worker has turned since, and gone back to sleep.
    thread.QueueByte(0x55);
    ASSERT_EQ(pty.ReadFromPort(1, 10s), std::vector<std::uint8_t>{0x55});
    EXPECT_EQ(pty.PendingInput(), 1);

    owner.leaveByteUntaken = false;
    owner.received.push_back(thread.TakeReceivedByte());
    ASSERT_TRUE(RunUntil([&] { return owner.received.size() == 2; }));
    EXPECT_EQ(owner.received, (std::vector<std::uint8_t>{'A', 'B'}));
    EXPECT_EQ(owner.notifiedBytes, 2);
}

// With a read batch the worker hands over what the port holds in one notification: the owner
// gets every byte in order, in far fewer notifications than bytes, none above the limit.
class SerialThreadBatchTest : public SerialThreadTest {
  protected:
    static constexpr std::size_t kBatch = 64;
    void SetUp() override {
        thread.SetReadBatch(kBatch);
        owner.takeBatches = true;
        SerialThreadTest::SetUp();
    }
};

TEST_F(SerialThreadBatchTest, EveryByteArrivesInOrderInBatchesOfWhatThePortHeld) {
    ASSERT_TRUE(thread.Start(pty.SlavePath()));
    ASSERT_TRUE(RunUntilEvents("opened"));
    std::vector<std::uint8_t> incoming;
    for (int pass = 0; pass < 10; ++pass) {
        const std::vector<std::uint8_t> values = test::EveryByteValue();
        incoming.insert(incoming.end(), values.begin(), values.end());
    }
    // Written while this thread runs no notification, so the port fills up behind the first.
    pty.WriteToPort(incoming);
    ASSERT_TRUE(RunUntil([&] { return owner.received.size() >= incoming.size(); }));
    EXPECT_EQ(owner.received, incoming);
    EXPECT_LE(owner.largestBatch, kBatch);
    EXPECT_LT(owner.notifiedBytes, static_cast<int>(incoming.size() / 4));
}

// A pseudo-terminal gives at most 4 KiB a read; what a fast sender has queued behind that
// joins the same notification, up to the largest batch.
class SerialThreadLargeBatchTest : public SerialThreadTest {
  protected:
    void SetUp() override {
        thread.SetReadBatch(SerialThread::kMaxReadBatch);
        owner.takeBatches = true;
        SerialThreadTest::SetUp();
    }
};

TEST_F(SerialThreadLargeBatchTest, BytesQueuedBehindOneReadJoinItsNotificationInOrder) {
    ASSERT_TRUE(thread.Start(pty.SlavePath()));
    ASSERT_TRUE(RunUntilEvents("opened"));
    std::vector<std::uint8_t> incoming;
    for (int pass = 0; pass < 1024; ++pass) {
        const std::vector<std::uint8_t> values = test::EveryByteValue();
        incoming.insert(incoming.end(), values.begin() + pass % 256, values.end());
    }
    std::thread sender([&] { pty.WriteToPort(incoming); });
    const bool all = RunUntil([&] { return owner.received.size() >= incoming.size(); });
    sender.join();
    ASSERT_TRUE(all);
    EXPECT_EQ(owner.received, incoming);
    EXPECT_GT(owner.largestBatch, 4096u);
    EXPECT_LE(owner.largestBatch, SerialThread::kMaxReadBatch);
}

TEST_F(SerialThreadTest, FailedOpenLeavesTheLinkStoppedAndASecondStartOpens) {
    // A byte left from an earlier connection waits for the next open; written to the closed
    // port it would raise a false write failure.
    thread.QueueByte(0x5A);
    ASSERT_TRUE(thread.Start("/dev/telvix-absent"));
    ASSERT_TRUE(RunUntilEvents("error"));
    EXPECT_EQ(owner.events, (Events{std::string("message: ") + kGetConfigurationProblem, "error"}));
    ASSERT_TRUE(WaitUntilParked());
    EXPECT_EQ(thread.m_bOpenRequest, 0);

    ASSERT_TRUE(thread.Start(pty.SlavePath()));
    ASSERT_TRUE(RunUntilEvents("opened"));
    EXPECT_EQ(pty.ReadFromPort(1, 10s), std::vector<std::uint8_t>{0x5A});
    EXPECT_EQ(owner.events.size(), 3u) << "no further message or notification";
}

TEST_F(SerialThreadTest, StopWritesAtMostOneQueuedByteAndTheRestFollowTheNextOpen) {
    const std::vector<std::uint8_t> command{0xB6, 0x41, 0x31, 0x31, 0x37, 0x0D};
    owner.onByte = [&] {
        // The worker waits in this notification, so the queue and the Stop land in one turn.
        for (const std::uint8_t byte : command) {
            thread.QueueByte(byte);
        }
        thread.Stop();
    };
    ASSERT_TRUE(thread.Start(pty.SlavePath()));
    ASSERT_TRUE(RunUntilEvents("opened"));
    pty.WriteToPort({'S'});
    ASSERT_TRUE(RunUntilEvents("closed"));

    std::vector<std::uint8_t> sent = pty.DrainFromPort();
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(thread.TxQueue.Size(), command.size() - sent.size());

    owner.onByte = nullptr;
    ASSERT_TRUE(WaitUntilParked());
    ASSERT_TRUE(thread.Start(pty.SlavePath()));
    ASSERT_TRUE(RunUntilEvents("opened", 2));
    const auto rest = pty.ReadFromPort(command.size() - sent.size(), 10s);
    sent.insert(sent.end(), rest.begin(), rest.end());
    EXPECT_EQ(sent, command);
}

TEST_F(SerialThreadTest, ModuleGoingAwayShowsOneMessageThenEndsStopped) {
    ASSERT_TRUE(thread.Start(pty.SlavePath()));
    ASSERT_TRUE(RunUntilEvents("opened"));
    pty.CloseMaster();
    ASSERT_TRUE(RunUntilEvents("closed"));
    EXPECT_EQ(owner.events,
              (Events{"opened", std::string("message: ") + kReadProblem, "error", "closed"}));
    EXPECT_TRUE(WaitUntilParked());
    EXPECT_EQ(port.IsOpen(), 0);
}

TEST_F(SerialThreadTest, CloseRequestWithThePortNotOpenIsAnsweredAndTheWorkerParks) {
    thread.m_bOpenRequest = 0;
    thread.m_bCloseRequest = 1;
    thread.m_bRunning = 1;
    thread.Resume();
    ASSERT_TRUE(RunUntilEvents("closed"));
    EXPECT_EQ(owner.events, Events{"closed"});
    EXPECT_TRUE(WaitUntilParked());
    EXPECT_EQ(thread.m_bCloseRequest, 0);
}

TEST_F(SerialThreadTest, ThousandStartStopCyclesWithTrafficLoseNoWakeUp) {
    constexpr int kCycles = 1000;
    int started = 0;
    int closed = 0;
    bool traffic = false;
    std::vector<std::uint8_t> expectedEcho;
    std::vector<std::uint8_t> echoed;

    // Every third cycle is stopped at once, before or while the worker opens; the others send
    // one byte each way. The next Start comes from the owner's loop as soon as the worker has
    // dropped m_bRunning after WM_PORT_CLOSED, while it is on its way to park: the wake-up must
    // not be lost there.
    std::function<void()> startCycle = [&] {
        if (thread.m_bRunning != 0) {
            queue.Post(startCycle);
            return;
        }
        traffic = started % 3 != 0;
        ASSERT_TRUE(thread.Start(pty.SlavePath()));
        if (!traffic) {
            thread.Stop();
        }
        ++started;
    };
    owner.onOpened = [&] {
        if (traffic) {
            pty.WriteToPort({static_cast<std::uint8_t>(started)});
        }
    };
    owner.onByte = [&] {
        const auto echo = static_cast<std::uint8_t>(~owner.received.back());
        expectedEcho.push_back(echo);
        thread.QueueByte(echo);
        thread.Stop();
    };
    owner.onClosed = [&] {
        const auto sent = pty.DrainFromPort();
        echoed.insert(echoed.end(), sent.begin(), sent.end());
        if (++closed < kCycles) {
            queue.Post(startCycle);
        }
    };

    startCycle();
    ASSERT_TRUE(RunUntil([&] { return closed == kCycles; }))
        << "stalled after " << closed << " cycles";
    EXPECT_EQ(owner.Count("error"), 0);
    EXPECT_EQ(owner.received.size(), static_cast<std::size_t>(kCycles - (kCycles + 2) / 3));
    EXPECT_EQ(echoed, expectedEcho);
    EXPECT_TRUE(WaitUntilParked());
}

TEST_F(SerialThreadTest, ShutdownReleasesAWorkerWaitingInANotification) {
    ASSERT_TRUE(thread.Start(pty.SlavePath()));
    ASSERT_TRUE(test::WaitFor([&] { return queue.Pending() == 1; }));

    thread.Shutdown();
    queue.RunPending();
    EXPECT_TRUE(owner.events.empty());
    // The worker gave the device back on its way out.
    SerialPort other;
    test::RecordingMessageSink quiet;
    other.SetMessageSink(&quiet);
    EXPECT_EQ(other.Open(PortSettings{}, pty.SlavePath()), 1);
}

TEST_F(SerialThreadTest, ShutdownReleasesAWorkerWaitingForAMessageToBeDismissed) {
    ASSERT_TRUE(thread.Start("/dev/telvix-absent"));
    ASSERT_TRUE(test::WaitFor([&] { return queue.Pending() == 1; }));

    thread.Shutdown();
    queue.RunPending();
    EXPECT_TRUE(owner.events.empty());
}

TEST_F(SerialThreadTest, ShutdownFromInsideANotificationHandler) {
    owner.onOpened = [&] { thread.Shutdown(); };
    ASSERT_TRUE(thread.Start(pty.SlavePath()));
    ASSERT_TRUE(RunUntilEvents("opened"));
    pty.WriteToPort({'S'});
    queue.RunPending();
    EXPECT_EQ(owner.events, Events{"opened"});
    EXPECT_TRUE(owner.received.empty());
}

TEST_F(SerialThreadTest, ShutdownWhileBytesStreamIn) {
    ASSERT_TRUE(thread.Start(pty.SlavePath()));
    ASSERT_TRUE(RunUntilEvents("opened"));
    pty.WriteToPort(std::vector<std::uint8_t>(2000, 'S'));
    ASSERT_TRUE(RunUntil([&] { return owner.received.size() >= 100; }));

    thread.Shutdown();
    const auto taken = owner.received.size();
    queue.RunPending();
    EXPECT_EQ(owner.received.size(), taken);
    EXPECT_EQ(owner.events, Events{"opened"});
}

}  // namespace
}  // namespace telvix::serial
