// A stream read in pieces of any size shows in the window exactly as it does when every byte is
// handed over and shown on its own: the same field texts and colours, the same CRC-error count,
// the same receive log. The module's end writes the stream in cuts and waits until the window
// has read each one, so the link's reads are mostly as large as the cut (the pseudo-terminal
// may still join two cuts now and then).
#include <gtest/gtest.h>

#include <unistd.h>
#include <QAbstractButton>
#include <QLineEdit>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "app/controls/ColorEdit.h"
#include "app/controls/LogView.h"
#include "app/layout/ControlText.h"
#include "core/TelemetryMonitor.h"
#include "core/display/ControlIds.h"
#include "core/display/FieldLayouts.h"
#include "core/display/MemoryDisplay.h"
#include "core/model/TelemetryListener.h"
#include "core/protocol/MonotonicClock.h"
#include "sim/ModuleSimulator.h"
#include "sim/PtyModule.h"
#include "tests/app/AppTestSupport.h"
#include "tests/outcome-support/Succeeded.h"

using namespace telvix::core;

namespace telvix::app {
namespace {

using test::kLongWait;

struct Counts : TelemetryListener {
    void OnFrame(const FrameEvent&) override { ++frames; }
    void OnCrcError(const CrcErrorEvent&) override { ++frames; }
    void OnReply(const ReplyEvent&) override { ++replies; }
    std::atomic<int> frames = 0;
    std::atomic<int> replies = 0;
    // Event times are not looked at.
    ZeroClock eventClock;
};

// What the window showed when every piece of log text went to the pane as it came.
class OneByOneDisplay : public MemoryDisplay {
  public:
    void AppendRxLog(std::string_view text) override {
        MemoryDisplay::AppendRxLog(text);
        pane.Append(text);
    }
    LogView pane;
};

// A harvester module with noise between frames and a wrong CRC now and then, and a program
// read-back reply in the middle.
std::string ModuleStream(int frames) {
    sim::SimulatorOptions options;
    options.harvester = true;
    options.garbage = true;
    options.corruptEvery = 5;
    sim::ModuleSimulator module(options, {});
    std::string stream;
    for (int i = 0; i < frames; ++i) {
        const sim::FrameOutput out = module.NextFrame({});
        stream += out.noise + out.frame;
        if (i == frames / 2) {
            stream += std::string{static_cast<char>(0xB6), 0x41, 0x04, 0x05, 0x06, 0x06};
        }
    }
    return stream;
}

// Writes the stream `cut` bytes at a time, each cut only once the window has read the last.
void WriteInCuts(sim::PtyModule& line, const std::string& stream, std::size_t cut) {
    for (std::size_t at = 0; at < stream.size(); at += cut) {
        std::string_view piece = std::string_view(stream).substr(at, cut);
        while (!piece.empty()) {
            const ssize_t written = write(line.MasterFd(), piece.data(), piece.size());
            if (written < 0 && errno != EAGAIN) {
                return;
            }
            piece.remove_prefix(written > 0 ? static_cast<std::size_t>(written) : 0);
        }
        while (line.UnreadBytes() > 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    }
}

std::vector<int> ValueFields() {
    std::vector<int> fields{ids::kCrcErrors, ids::kProgramReadback};
    for (const NumericLayout& layout : kNumericLayouts) {
        fields.push_back(layout.fieldId);
    }
    for (const NumericLayout& layout : kHarvesterLayouts) {
        fields.push_back(layout.fieldId);
    }
    return fields;
}

class BatchedDisplayTest : public ::testing::TestWithParam<std::size_t> {
  protected:
    BatchedDisplayTest() : dialog(test::WithPorts(names, {line.DevicePath()})) {
        dialog.Monitor().SetListener(counts, counts.eventClock);
    }
    ~BatchedDisplayTest() override { dialog.Monitor().ClearListener(); }

    QString TextOf(int id) const { return ControlText(dialog.Control(id)); }
    void Connect() {
        qobject_cast<QAbstractButton*>(dialog.Control(ids::kStartStopButton))->click();
        ASSERT_TRUE(test::WaitUntil([this] { return TextOf(ids::kStartStopButton) == "Stop"; }));
    }

    sim::PtyModule line = Required(sim::PtyModule::Open());
    test::FixedPortNames names;
    Counts counts;
    MonitorDialog dialog;
};

TEST_P(BatchedDisplayTest, ShowsWhatByteByByteShows) {
    const int frames = GetParam() == 1 ? 60 : 400;
    const std::string stream = ModuleStream(frames);
    const int corrupted = frames / 5;
    OneByOneDisplay expected;
    TelemetryMonitor reference(expected);
    reference.ResetDisplay();
    reference.ResetReceivePosition();
    for (char byte : stream) {
        reference.OnByteReceived(static_cast<std::uint8_t>(byte));
    }

    dialog.show();
    Connect();
    std::thread module([&] { WriteInCuts(line, stream, GetParam()); });
    const bool allRead =
        test::WaitUntil([&] { return counts.frames == frames && counts.replies == 1; }, kLongWait);
    module.join();
    ASSERT_TRUE(allRead) << counts.frames << " of " << frames << " frames";
    ASSERT_TRUE(test::WaitForDisplay(dialog));

    EXPECT_EQ(dialog.Monitor().CrcErrors(), corrupted);
    for (int id : ValueFields()) {
        SCOPED_TRACE(id);
        EXPECT_EQ(TextOf(id).toStdString(), expected.Text(id));
        if (auto* field = qobject_cast<ColorEdit*>(dialog.Control(id))) {
            EXPECT_EQ(field->BackColor(), expected.Background(id));
        }
    }
    EXPECT_EQ(TextOf(ids::kProgramReadback), "456");
    EXPECT_EQ(dialog.RxLog().toPlainText(), expected.pane.toPlainText());
}

INSTANTIATE_TEST_SUITE_P(Cuts, BatchedDisplayTest, ::testing::Values(1, 7, 96, 4096));

// Fed faster than the screen refreshes, a field is set once per refresh with its latest text,
// not once per frame.
TEST(CoalescedFieldTest, ManyFramesBetweenTwoRefreshesSetTheFieldOnce) {
    MonitorDialog dialog(test::NoPorts());
    auto* tacho = qobject_cast<QLineEdit*>(dialog.Control(ids::kTacho));
    int changes = 0;
    QObject::connect(tacho, &QLineEdit::textChanged, [&] { ++changes; });
    for (int rpm = 1000; rpm < 1100; ++rpm) {
        const std::string frame = EncodeTelemetryFrame("S000000 H" + std::to_string(rpm) + " ");
        for (char byte : frame) {
            dialog.OnByteReceived(static_cast<std::uint8_t>(byte));
        }
    }
    EXPECT_EQ(changes, 0);
    ASSERT_TRUE(test::WaitForDisplay(dialog));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(tacho->text(), "1099");
}

// Text received before a click on Show Log goes with the panes it clears, even when the pane
// had not shown it yet.
TEST(CoalescedFieldTest, ShowLogClickAlsoDropsLogTextNotShownYet) {
    MonitorDialog dialog(test::NoPorts());
    dialog.show();
    for (char byte : EncodeTelemetryFrame("S000000 H0850 ")) {
        dialog.OnByteReceived(static_cast<std::uint8_t>(byte));
    }
    ASSERT_TRUE(dialog.Display().HasPendingUpdates());
    qobject_cast<QAbstractButton*>(dialog.Control(ids::kShowLogCheck))->click();
    ASSERT_TRUE(test::WaitForDisplay(dialog));
    EXPECT_TRUE(dialog.RxLog().toPlainText().isEmpty());
    EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.Control(ids::kTacho))->text(), "0850");
}

}  // namespace
}  // namespace telvix::app
