// The link session on a pseudo-terminal, owned from the test's thread through an EventQueue:
// the states it reports, the bytes it hands over and what its owner queues.
#include "serial/link/LinkSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "serial/owner/EventQueue.h"
#include "tests/serial/PseudoTerminal.h"
#include "tests/serial/RecordingMessageSink.h"
#include "tests/wait-support/WaitFor.h"

namespace telvix::serial {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using States = std::vector<LinkState>;

// Each reading is a millisecond after the one before, from far away from zero.
class SteppingClock : public core::MonotonicClock {
  public:
    // Steps before returning, so the first reading is 1000 s + 1 ms. As no two readings are equal,
    // a stamp shows how many readings were taken up to it.
    std::chrono::nanoseconds Now() override { return m_now += 1ms; }

  private:
    std::chrono::nanoseconds m_now = 1000s;
};

// Keeps what the session reports, in order. Each call with bytes adds one stamp, so the number of
// stamps is the number of batches.
class RecordingListener : public LinkListener {
  public:
    void OnLinkStateChanged(LinkState state) override { states.push_back(state); }
    void OnBytesReceived(std::span<const std::uint8_t> bytes,
                         std::chrono::nanoseconds readAt) override {
        received.insert(received.end(), bytes.begin(), bytes.end());
        stamps.push_back(readAt);
    }

    States states;
    Bytes received;
    std::vector<std::chrono::nanoseconds> stamps;
};

class LinkSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Set before the session starts, so that a failed open or read is recorded in messages.
        port.SetMessageSink(&messages);
        ASSERT_TRUE(session.Create());
    }
    // Ends the session while the listener, queue and port it refers to still exist, also when a
    // test stopped early at an assertion.
    void TearDown() override { session.Shutdown(); }

    bool RunUntil(const std::function<bool()>& done) { return events.RunUntil(done, 30s); }
    // Looks at the latest state alone, so wait for one the link stays in, not one it passes
    // through. The check for an empty list comes first because back() needs an element.
    bool RunUntilState(LinkState state) {
        return RunUntil(
            [&] { return !listener.states.empty() && listener.states.back() == state; });
    }

    test::PseudoTerminal pty;
    test::RecordingMessageSink messages;
    EventQueue events;
    SerialPort port;
    SteppingClock clock;
    RecordingListener listener;
    // Declared last, so it is built after the members it refers to and destroyed before them.
    LinkSession session{listener, events.Poster(), clock, port};
};

TEST_F(LinkSessionTest, AConnectionHandsOverWhatCameAfterTheOpenInBatchesAndSendsQueuedBytes) {
    pty.WriteToPort({'o', 'l', 'd'});  // before the open: purged
    ASSERT_TRUE(session.Start(pty.SlavePath()));
    // Start reports Opening itself: no event has been run yet.
    EXPECT_EQ(listener.states, States{LinkState::Opening});
    EXPECT_FALSE(session.Start(pty.SlavePath())) << "a second Start while it runs";
    ASSERT_TRUE(RunUntilState(LinkState::Connected));
    pty.DrainFromPort();  // the line's echo of what came before the open

    Bytes incoming;
    for (int round = 0; round < 64; ++round) {
        const Bytes every = test::EveryByteValue();
        incoming.insert(incoming.end(), every.begin(), every.end());
    }
    // More than the line holds: the module writes while the test's thread takes the bytes.
    std::thread module([&] { pty.WriteToPort(incoming); });
    // The result is kept and asserted after the join. An assertion that returned while the thread
    // was still joinable would end the whole program.
    const bool all = RunUntil([&] { return listener.received.size() >= incoming.size(); });
    module.join();
    ASSERT_TRUE(all);
    EXPECT_EQ(listener.received, incoming);
    // Whatever the port held went over at once, not byte by byte, each stamped when it came.
    EXPECT_LE(listener.stamps.size() * 2, incoming.size());
    // The clock is read once for each batch and nowhere else, so batch 0 bears 1000 s + 1 ms,
    // batch 1 1000 s + 2 ms, and so on. An extra reading anywhere in the session would shift the
    // stamps and fail here.
    for (std::size_t i = 0; i < listener.stamps.size(); ++i) {
        EXPECT_EQ(listener.stamps[i], 1000s + std::chrono::milliseconds(i + 1));
    }

    // The zero bytes show that the queue carries raw bytes and does not end at a zero as a C
    // string would.
    const Bytes outgoing{0xB6, 0x41, 0x00, 0x00, 0x00, 0x77};
    for (const std::uint8_t byte : outgoing) {
        session.QueueByte(byte);
    }
    EXPECT_EQ(pty.ReadFromPort(outgoing.size(), 10s), outgoing);
    EXPECT_TRUE(session.Drained());

    session.Stop();
    ASSERT_TRUE(RunUntilState(LinkState::Stopped));
    EXPECT_EQ(listener.states,
              (States{LinkState::Opening, LinkState::Connected, LinkState::Stopped}));
    EXPECT_TRUE(messages.Messages().empty());
    // Polled, because the session may still be finishing when Stopped has already been reported.
    EXPECT_TRUE(test::WaitFor([&] { return !session.Running(); }));
}

TEST_F(LinkSessionTest, AFailedOpenEndsFailedAndStartTriesAgain) {
    // The second round shows that a failure leaves the session usable. Waiting for Running to turn
    // false matters, since Start refuses while the session runs.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        ASSERT_TRUE(session.Start("/dev/no-such-port"));
        ASSERT_TRUE(RunUntilState(LinkState::Failed));
        ASSERT_TRUE(test::WaitFor([&] { return !session.Running(); }));
    }
    EXPECT_EQ(listener.states, (States{LinkState::Opening, LinkState::Failed, LinkState::Opening,
                                       LinkState::Failed}));
    // One message for each attempt, so neither failure is silent nor told twice.
    EXPECT_EQ(messages.Messages().size(), 2u);
}

TEST_F(LinkSessionTest, AFailedReadStopsTheLinkAfterTheBytesBeforeIt) {
    ASSERT_TRUE(session.Start(pty.SlavePath()));
    ASSERT_TRUE(RunUntilState(LinkState::Connected));
    pty.WriteToPort({'S', '1'});
    // Both bytes must have arrived before the master closes, so that the failure surely comes
    // after them.
    ASSERT_TRUE(RunUntil([&] { return listener.received.size() >= 2; }));
    // Closing the master hangs up the line, which makes the session's next read fail.
    pty.CloseMaster();
    ASSERT_TRUE(RunUntilState(LinkState::Stopped));
    // A link that was connected goes through Failed to Stopped, while a failed open ends at
    // Failed.
    EXPECT_EQ(listener.states, (States{LinkState::Opening, LinkState::Connected, LinkState::Failed,
                                       LinkState::Stopped}));
    EXPECT_EQ(listener.received, (Bytes{'S', '1'}));
    EXPECT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(test::WaitFor([&] { return !session.Running(); }));
}

}  // namespace
}  // namespace telvix::serial
