// Unplugging and plugging in again under a link session: the device behind a fixed path (as a
// by-id link is for a USB adapter) is a new pseudo-terminal each time.
#include "serial/link/Reconnector.h"
#include "tests/serial/PortLink.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "serial/owner/EventQueue.h"
#include "tests/serial/PseudoTerminal.h"
#include "tests/serial/RecordingMessageSink.h"

namespace telvix::serial {
namespace {

using namespace std::chrono_literals;
using test::PortLink;
using Bytes = std::vector<std::uint8_t>;
using Conditions = std::vector<core::LinkCondition>;

constexpr const char* kReadFailure = "Reading of serial communication has problem.";

class NoPorts : public PortNameSource {
  public:
    // The scan result never changes, so a reconnection in these tests cannot be set off by a new
    // port name.
    PortScan ScanPorts() override { return {}; }
};

// Holds its own strings, so the texts can be checked after the callback has returned.
struct ToldEvent {
    core::LinkCondition condition;
    std::string port;
    std::string detail;
};

class RecordingLinkEvents : public core::LinkEventListener {
  public:
    void OnLinkEvent(const core::LinkEvent& event) override {
        told.push_back({event.condition, std::string(event.port), std::string(event.detail)});
    }
    Conditions ConditionsTold() const {
        Conditions conditions;
        for (const ToldEvent& event : told) {
            conditions.push_back(event.condition);
        }
        return conditions;
    }
    std::vector<ToldEvent> told;
};

// The owner: hands the session's states to the reconnector, keeps the bytes.
class Owner : public LinkListener {
  public:
    void OnLinkStateChanged(LinkState state) override {
        // Counted before the event is passed on, so tests can follow failed opens that produce
        // neither a message nor a link event.
        failures += state == LinkState::Failed ? 1 : 0;
        if (reconnector != nullptr) {
            reconnector->OnLinkStateChanged(state);
        }
    }
    void OnBytesReceived(std::span<const std::uint8_t> bytes, std::chrono::nanoseconds) override {
        received.insert(received.end(), bytes.begin(), bytes.end());
    }
    // Set in SetUp, because the reconnector is built after the owner and the session it refers to.
    Reconnector* reconnector = nullptr;
    Bytes received;
    int failures = 0;
};

// The order of the members matters: the session takes the owner, the event poster, the clock and
// the port, and the reconnector takes the session and the gate. They are destroyed in reverse, so
// what is referred to outlives its user.
class ReconnectorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        owner.reconnector = &reconnector;
        // The port reports to the gate and not straight to the recorder, so the recorder holds
        // just what the gate let through.
        port.SetMessageSink(&gate);
        ASSERT_TRUE(session.Create());
    }
    void TearDown() override { session.Shutdown(); }

    // Runs the owner's loop, looking for the device as the owner's timer would.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds patience = 30s) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        // The condition is tested before the deadline, so one that already holds succeeds without
        // running an event.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            events.RunOne(5ms);
            // Called on each pass, whether or not a link is being waited for; the tests rely on it
            // doing nothing in the other states.
            reconnector.Retry();
        }
        return true;
    }
    bool Told(std::size_t count) {
        // Waits for at least this many events since the test began. An event too many is caught by
        // the exact comparisons in the tests.
        return RunUntil([&] { return events_.told.size() >= count; });
    }
    // Meant for the first connection of a test: the list of events is never cleared, so waiting
    // for one event would return at once later on. The reconnector learns the path before the
    // session starts, so it knows it when the first state arrives.
    void Connect(test::PseudoTerminal& pty) {
        link.PointTo(pty.SlavePath());
        reconnector.Started(link.Path());
        ASSERT_TRUE(session.Start(link.Path()));
        ASSERT_TRUE(Told(1));
    }
    bool Receive(test::PseudoTerminal& pty, const std::string& text) {
        // Counts from what has already arrived, so earlier bytes cannot satisfy the wait.
        const std::size_t before = owner.received.size();
        pty.WriteToPort(Bytes(text.begin(), text.end()));
        return RunUntil([&] { return owner.received.size() >= before + text.size(); });
    }
    // Unplugged while the module writes: the line goes, and the link with it.
    void Unplug(std::optional<test::PseudoTerminal>& pty) {
        pty->WriteToPort({'S', '0', '0'});
        // Closes the master and the test's own slave descriptor, so nothing here keeps the old
        // device alive.
        pty.reset();
        // A new pseudo-terminal may be given the same slave path, and a link left behind would
        // then lead to it before the test says so.
        link.Remove();
    }

    PortLink link;
    test::RecordingMessageSink messages;
    LinkMessageGate gate{messages};
    RecordingLinkEvents events_;
    EventQueue events;
    SerialPort port;
    core::SteadyClock clock;
    NoPorts ports;
    Owner owner;
    LinkSession session{owner, events.Poster(), clock, port};
    Reconnector reconnector{session, gate, events_, clock, ports};
};

TEST_F(ReconnectorTest, ALinkThatComesBackUnderTheSamePathIsReopenedWithoutAMessage) {
    std::optional<test::PseudoTerminal> pty(std::in_place);
    Connect(*pty);
    EXPECT_EQ(events_.told[0].port, link.Path());
    EXPECT_EQ(events_.told[0].detail, link.Path());
    ASSERT_TRUE(Receive(*pty, "S000000 H1001 "));

    Unplug(pty);
    // Connected from the start, then Lost and Waiting from the unplugging.
    ASSERT_TRUE(Told(3));
    EXPECT_EQ(events_.ConditionsTold(),
              (Conditions{core::LinkCondition::Connected, core::LinkCondition::Lost,
                          core::LinkCondition::Waiting}));
    // Compares the beginning only, since the detail goes on after the failure text.
    EXPECT_TRUE(events_.told[1].detail.starts_with(kReadFailure)) << events_.told[1].detail;
    EXPECT_TRUE(reconnector.Waiting());
    EXPECT_FALSE(reconnector.Gone());

    // Something that is no serial line behind the path: the open fails, quietly, and the
    // wait goes on.
    const int failuresBefore = owner.failures;
    link.PointTo("/dev/null");
    // Two further failures are awaited because the first may come from an attempt that began
    // before the link was changed.
    ASSERT_TRUE(RunUntil([&] { return owner.failures >= failuresBefore + 2; }));
    EXPECT_TRUE(reconnector.Waiting());

    pty.emplace();
    link.PointTo(pty->SlavePath());
    ASSERT_TRUE(Told(4));
    EXPECT_EQ(events_.told[3].condition, core::LinkCondition::Connected);
    // Drops whatever the port may have sent while it was being opened.
    pty->DrainFromPort();
    // The owner's bytes also hold those of the first connection; the comparison starts behind
    // them.
    const std::size_t before = owner.received.size();
    ASSERT_TRUE(Receive(*pty, "S000000 H1002 S000000 H1003 "));
    EXPECT_EQ(std::string(owner.received.begin() + static_cast<std::ptrdiff_t>(before),
                          owner.received.end()),
              "S000000 H1002 S000000 H1003 ");
    // Covers the whole test: neither the loss nor the failed attempts in between may reach the
    // operator.
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(events_.told.size(), 4u);
}

TEST_F(ReconnectorTest, WithReconnectionOffALossIsOneMessageAndTheLinkStaysDown) {
    reconnector.SetEnabled(false);
    std::optional<test::PseudoTerminal> pty(std::in_place);
    Connect(*pty);
    Unplug(pty);
    // Connected and Lost. There is no third event, because no wait begins.
    ASSERT_TRUE(Told(2));
    ASSERT_TRUE(RunUntil([&] { return session.State() == LinkState::Stopped; }));

    pty.emplace();
    // The device is back under the same path, so an attempt would succeed; that the link stays
    // down is due to the setting alone.
    link.PointTo(pty->SlavePath());
    // Long enough for many searches: none may reopen the link.
    RunUntil([&] { return events_.told.size() > 2; }, 1s);
    EXPECT_EQ(events_.ConditionsTold(),
              (Conditions{core::LinkCondition::Connected, core::LinkCondition::Lost}));
    // The reverse of the first test, where a lost link that is being waited for counts as waiting
    // and not as gone.
    EXPECT_TRUE(reconnector.Gone());
    EXPECT_FALSE(reconnector.Waiting());
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(test::FirstLine(messages.Messages()[0]), kReadFailure);
}

TEST_F(ReconnectorTest, StopWhileWaitingEndsTheWaitAndAFirstOpenFailureIsShown) {
    std::optional<test::PseudoTerminal> pty(std::in_place);
    Connect(*pty);
    Unplug(pty);
    ASSERT_TRUE(Told(3));
    session.Stop();
    // Tells the reconnector that the stop was wanted; from here on it must not look for the
    // device.
    reconnector.Stopped();
    EXPECT_FALSE(reconnector.Waiting());
    // An attempt may still be under way when Stop is called, so the test lets the session come to
    // rest before the device returns.
    ASSERT_TRUE(
        RunUntil([&] { return !session.Running() && session.State() == LinkState::Stopped; }));

    pty.emplace();
    link.PointTo(pty->SlavePath());
    // The path leads to a working device again, so false here means that no attempt was made.
    EXPECT_FALSE(reconnector.Retry());
    EXPECT_FALSE(session.Running());

    // Started again on a path that leads nowhere: the failure is the operator's to see.
    link.Remove();
    reconnector.Started(link.Path());
    ASSERT_TRUE(session.Start(link.Path()));
    ASSERT_TRUE(RunUntil([&] { return session.State() == LinkState::Failed; }));
    // One message for the whole test: the loss before it was waited for quietly, and the failed
    // first open after Started is shown.
    EXPECT_EQ(messages.Messages().size(), 1u);
    // Still the three events from before the stop: a first open that fails adds none.
    EXPECT_EQ(events_.told.size(), 3u);
}

}  // namespace
}  // namespace telvix::serial
