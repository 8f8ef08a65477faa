// telvix-cli monitor across an unplug: the device behind a fixed path (as a by-id link is for a
// USB adapter) is a new pseudo-terminal after it comes back.
#include <signal.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/protocol/TelemetryFrame.h"
#include "tests/cli/LiveCli.h"
#include "tests/process-support/ChildProcess.h"
#include "tests/serial/PortLink.h"
#include "tests/serial/PseudoTerminal.h"

namespace telvix::test {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

// The same text is expected as the detail of a JSON link event, as the last CSV column and in the
// message on standard error.
constexpr const char* kReadFailure =
    "Reading of serial communication has problem. (The device has been disconnected)";

std::vector<std::uint8_t> Frame(const std::string& text) {
    const std::string encoded = core::EncodeTelemetryFrame(text);
    return {encoded.begin(), encoded.end()};
}

class ReconnectCliTest : public ::testing::Test {
  protected:
    // The next event printed, skipping none.
    Json NextEvent(ChildProcess& monitor) {
        // When no line comes in time the result is a null Json, which NextLinkEvent() takes as its
        // end and passes on, so that the caller's check of the state fails instead of hanging.
        const std::optional<std::string> line = monitor.ReadLine(kPatience);
        return line ? Json::parse(*line) : Json();
    }
    // Reads to the next link event, keeping the frame texts printed before it.
    Json NextLinkEvent(ChildProcess& monitor, std::vector<std::string>& frames) {
        // Events that are neither link nor frame are dropped. The texts are appended, so a vector
        // used for several calls keeps those of the earlier ones.
        for (Json event = NextEvent(monitor); !event.is_null(); event = NextEvent(monitor)) {
            if (event["event"] == "link") {
                return event;
            }
            if (event["event"] == "frame") {
                frames.push_back(event["text"]);
            }
        }
        return Json();
    }
    // Unplugged in the middle of a frame: the line goes, and the link with it.
    void Unplug(std::optional<PseudoTerminal>& pty) {
        // The cut frame leaves the reader with a started frame that never ends. Afterwards the
        // optional is empty, so a new pseudo-terminal has to be put in before the next write.
        pty->WriteToPort({'S', '0', '0', '0', '0'});
        pty.reset();
        link.Remove();
    }

    // The one path the monitor is given; PointTo() changes which pseudo-terminal stands behind it.
    PortLink link;
};

TEST_F(ReconnectCliTest, MonitorWaitsForTheDeviceAndGoesOnWhenItIsBack) {
    std::optional<PseudoTerminal> pty(std::in_place);
    // The link has to lead somewhere before the monitor starts, since the first link event is
    // expected to be "connected".
    link.PointTo(pty->SlavePath());
    ChildProcess monitor({TELVIX_CLI, "monitor", "--port", link.Path(), "--reconnect"});
    std::vector<std::string> frames;
    Json event = NextLinkEvent(monitor, frames);
    ASSERT_EQ(event["state"], "connected") << monitor.Errors();
    EXPECT_EQ(event["port"], link.Path());

    // Several rounds show that a monitor which has come back once can lose its device and come
    // back again.
    for (int cycle = 1; cycle <= 3; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        const std::string before = "S000000 H" + std::to_string(1000 + cycle) + " ";
        pty->WriteToPort(Frame(before));
        Unplug(pty);

        // Each call returns the very next link event, so lost, waiting and connected must come in
        // this order with no other link event between them.
        event = NextLinkEvent(monitor, frames);
        ASSERT_EQ(event["state"], "lost");
        EXPECT_EQ(event["detail"], kReadFailure);
        event = NextLinkEvent(monitor, frames);
        ASSERT_EQ(event["state"], "waiting");
        EXPECT_EQ(event["detail"], "waiting for " + link.Path());

        // The new terminal is opened before the link leads to it, so the monitor cannot find the
        // path before there is a device behind it.
        pty.emplace();
        link.PointTo(pty->SlavePath());
        // Sending starts only after this event, because the monitor purges the port when it opens
        // it and earlier frames could be lost.
        event = NextLinkEvent(monitor, frames);
        ASSERT_EQ(event["state"], "connected");
        EXPECT_EQ(event["port"], link.Path());

        // Everything sent after the device came back arrives, whole.
        std::vector<std::string> sent;
        for (int i = 0; i < 5; ++i) {
            // The numbers differ from round to round (2010 to 2014 in the first, 2020 to 2024 in
            // the second), so a frame left over from an earlier round would not pass for a new
            // one.
            sent.push_back("S000000 H" + std::to_string(2000 + 10 * cycle + i) + " ");
            pty->WriteToPort(Frame(sent.back()));
        }
        std::vector<std::string> received;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            // NextEvent() skips nothing, so the five frames have to follow one another directly.
            // The piece sent before the unplug must neither come out as an event of its own nor
            // spoil the first new frame.
            const Json frame = NextEvent(monitor);
            ASSERT_EQ(frame["event"], "frame") << frame.dump();
            received.push_back(frame["text"]);
        }
        std::vector<std::string> expected;
        for (const std::string& text : sent) {
            // A frame event's text is the whole encoded frame and not just the fields that went
            // into it, so the sent texts are encoded again for the comparison.
            expected.push_back(core::EncodeTelemetryFrame(text));
        }
        EXPECT_EQ(received, expected);
    }

    monitor.Signal(SIGTERM);
    EXPECT_EQ(monitor.WaitForExit(kPatience), 0);
    // Nothing went to standard error: the losses were events, not failures.
    EXPECT_EQ(monitor.Errors(), "");
}

TEST_F(ReconnectCliTest, WithoutReconnectALossEndsTheMonitorWithStatus3) {
    std::optional<PseudoTerminal> pty(std::in_place);
    link.PointTo(pty->SlavePath());
    ChildProcess monitor({TELVIX_CLI, "monitor", "--port", link.Path(), "--format", "csv"});
    std::optional<std::string> line = monitor.ReadLine(kPatience);  // the header
    // Waiting for the first link event makes sure that the port is open when the device is pulled,
    // so the test sees a loss and not a failed open.
    line = monitor.ReadLine(kPatience);
    ASSERT_TRUE(line && line->starts_with("link,")) << monitor.Errors();
    Unplug(pty);

    EXPECT_EQ(monitor.WaitForExit(kPatience), 3);
    // Only the end of the output is compared, which leaves the columns ahead of the state open.
    EXPECT_TRUE(monitor.Output().ends_with(",lost," + link.Path() + "," + kReadFailure + "\n"))
        << monitor.Output();
    // Without --reconnect the loss is a failure as well as an event, so it appears on standard
    // error too, and exactly once.
    EXPECT_EQ(monitor.Errors(), "telvix-cli monitor: " + link.Path() + ": " + kReadFailure + "\n");
}

// A module that goes quiet for three seconds is told as stale, once, and the next frame as
// receiving.
TEST_F(ReconnectCliTest, MonitorTellsOfASilentModuleAndOfItsNextFrame) {
    PseudoTerminal pty;
    ChildProcess monitor({TELVIX_CLI, "monitor", "--port", pty.SlavePath()});
    std::vector<std::string> frames;
    ASSERT_EQ(NextLinkEvent(monitor, frames)["state"], "connected") << monitor.Errors();
    pty.WriteToPort(Frame("S000000 H1001 "));

    // No further frame is written until this returns, so the silence lasts as long as the monitor
    // needs to notice it.
    const Json stale = NextLinkEvent(monitor, frames);
    EXPECT_EQ(stale["state"], "stale");
    EXPECT_EQ(stale["detail"], "no frame for 3 s");
    // The first frame was printed before the stale event, and only once.
    EXPECT_EQ(frames, std::vector<std::string>{core::EncodeTelemetryFrame("S000000 H1001 ")});

    pty.WriteToPort(Frame("S000000 H1002 "));
    // The frame comes first and the change of state after it. As no event is skipped here, a
    // second stale event would fail the test.
    const Json frame = NextEvent(monitor);
    EXPECT_EQ(frame["text"], core::EncodeTelemetryFrame("S000000 H1002 "));
    const Json receiving = NextEvent(monitor);
    EXPECT_EQ(receiving["event"], "link");
    EXPECT_EQ(receiving["state"], "receiving");
    EXPECT_EQ(receiving["port"], pty.SlavePath());

    // An interrupt ends the monitor with status 0, just as SIGTERM does in the reconnect test.
    monitor.Signal(SIGINT);
    EXPECT_EQ(monitor.WaitForExit(kPatience), 0);
}

}  // namespace
}  // namespace telvix::test
