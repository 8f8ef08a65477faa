// The window and the command-line tool tell a listener the same typed events for the same
// stream: the window reads it from a real serial line (a pseudo-terminal), the command-line
// decoder is handed the same bytes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <string>
#include <vector>

#include "app/layout/ControlText.h"
#include "cli/LiveDecoder.h"
#include "core/TelemetryMonitor.h"
#include "core/display/ControlIds.h"
#include "core/model/TelemetryListener.h"
#include "core/protocol/MonotonicClock.h"
#include "replay/TimerWheel.h"
#include "sim/PtyModule.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/LineEnd.h"
#include "tests/outcome-support/Succeeded.h"
#include "tests/window-support/NoPortNames.h"

using namespace telvix::core;

namespace telvix::app {
namespace {

using namespace std::string_literals;

using test::kLongWait;

// One event as plain values; the time is left out, since the two front ends read their clocks
// at different moments.
struct Seen {
    std::string kind;
    std::string text;
    TelemetrySnapshot state;
    CommandReply reply;
    int crcErrors = -1;

    friend bool operator==(const Seen&, const Seen&) = default;
};

void PrintTo(const Seen& seen, std::ostream* os) {
    *os << seen.kind << " '" << seen.text << "' crc " << seen.state.crcErrors;
}

class EventRecorder : public TelemetryListener {
  public:
    void OnFrame(const FrameEvent& event) override {
        events.push_back({"frame", std::string(event.text), event.state, {}, -1});
    }
    void OnCrcError(const CrcErrorEvent& event) override {
        events.push_back({"crc_error", {}, event.state, {}, event.crcErrors});
    }
    void OnReply(const ReplyEvent& event) override {
        events.push_back({"reply", {}, event.state, event.reply, -1});
    }

    std::vector<Seen> events;
};

// Every kind of event and field state, with no remote-control event code: a pulse ends on a
// running timer, and the window's timers run while the tool's are not driven here.
std::string Stream() {
    std::string stream = "\x00\xff noise"s;
    stream += EncodeTelemetryFrame(
        "S190007 P3FFF0FC0 H0850 J045 I-012 G045.5 V012.5 A001234.56 "
        "C0123456.789 E0001234.5 K01234.5 L00000.0 ");
    stream += EncodeTelemetryFrame(
        "S190000 H850 J04A I0123 R04,.5 U\xe9"
        "12.5 M99999.9 ");
    stream += "S000000 J001 Z0000";
    stream += "\xB6\x41\x01\x01\x07\x00"s;
    stream += EncodeTelemetryFrame("S090000 WA03 WB000012.50 WD12.34 WF014.5 ");
    stream += EncodeTelemetryFrame("S090000 WA02 WB000013.50 WDx2.34 WE000100.00 ");
    stream += "\xB6\x40\x0B\x00\xFF\x12"s;
    stream += EncodeTelemetryFrame("S000000 P00003000 J000 N12345.6 O00001.0 ");
    stream += "S000000 J002 Z0000";
    return stream;
}

TEST(TypedEventsTest, TheWindowAndTheCommandLineToolSeeTheSameEvents) {
    const std::string stream = Stream();

    replay::TimerWheel timers;
    cli::LiveDecoder decoder(timers);
    EventRecorder tool;
    ZeroClock toolClock;
    decoder.Monitor().SetListener(tool, toolClock);
    for (char byte : stream) {
        decoder.OnByte(static_cast<std::uint8_t>(byte));
    }
    decoder.Monitor().ClearListener();
    ASSERT_EQ(tool.events.size(), 9u);

    sim::PtyModule line = Required(sim::PtyModule::Open());
    test::NoPortNames names;
    MonitorDialog dialog(test::WithPorts(names, {line.DevicePath()}));
    EventRecorder window;
    SteadyClock windowClock;
    dialog.Monitor().SetListener(window, windowClock);
    dialog.show();
    qobject_cast<QAbstractButton*>(dialog.Control(ids::kStartStopButton))->click();
    ASSERT_TRUE(test::WaitUntil(
        [&] { return ControlText(dialog.Control(ids::kStartStopButton)) == "Stop"; }, kLongWait));
    test::LineEnd module(line.MasterFd());
    module.Send(stream);
    const bool allSeen =
        test::WaitUntil([&] { return window.events.size() >= tool.events.size(); }, kLongWait);
    dialog.Monitor().ClearListener();
    ASSERT_TRUE(allSeen) << window.events.size() << " of " << tool.events.size() << " events";

    EXPECT_EQ(window.events, tool.events);
    // The stream reached what it was made for.
    EXPECT_EQ(tool.events[1].state.Field(TelemetryField::Speed).look, FieldLook::Malformed);
    EXPECT_EQ(tool.events[3].state.programReadback.View(), "117");
    EXPECT_TRUE(tool.events[5].state.harvestActive);
    EXPECT_EQ(tool.events[5].state.Field(TelemetryField::HarvestTime).value, 13.5);
}

}  // namespace
}  // namespace telvix::app
