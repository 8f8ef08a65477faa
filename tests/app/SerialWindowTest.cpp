// The window on a real serial line (a pseudo-terminal whose far end the test plays): Start and
// Stop, frames reaching the fields, commands reaching the wire, failures shown in message boxes,
// closing while a message waits, and the port list following device changes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/controls/LogView.h"
#include "app/controls/PortListBox.h"
#include "app/layout/ControlText.h"
#include "core/TelemetryMonitor.h"
#include "core/display/ControlIds.h"
#include "sim/PtyModule.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/LineEnd.h"
#include "tests/outcome-support/Succeeded.h"
#include "tests/wait-support/MachinePace.h"

using namespace telvix::core;

namespace telvix::app {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

using test::kWait;

// "/dev/pts/7" as discovery would name it: "pts/7".
std::string PortName(const std::string& devicePath) {
    return devicePath.substr(std::string("/dev/").size());
}

class SerialWindowTest : public ::testing::Test {
  protected:
    SerialWindowTest()
        : names({PortName(line.DevicePath()), "ttyNONE9"}), dialog(test::WithPorts(names)) {}

    void SetUp() override {
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    QString TextOf(int id) const { return ControlText(dialog.Control(id)); }
    QString Caption() const { return TextOf(ids::kStartStopButton); }
    // A mouse click, so the button takes the focus first as it does for the operator.
    void Press(int id) {
        QTest::mouseClick(qobject_cast<QAbstractButton*>(dialog.Control(id)), Qt::LeftButton);
    }
    void Select(const std::string& name) {
        dialog.PortList().setCurrentIndex(dialog.PortList().findText(QString::fromStdString(name)));
    }
    bool WaitForStopped() {
        return test::WaitUntil(
            [this] { return Caption() == "Start" && dialog.PortList().isEnabled(); }, kWait);
    }
    void Connect() {
        Press(ids::kStartStopButton);
        ASSERT_TRUE(test::WaitUntil([this] { return Caption() == "Stop"; }, kWait));
        EXPECT_FALSE(dialog.PortList().isEnabled());
    }

    sim::PtyModule line = Required(sim::PtyModule::Open());
    test::FixedPortNames names;
    test::MessageBoxOperator boxes;
    MonitorDialog dialog;
};

TEST_F(SerialWindowTest, StartShowsTheLinesFramesAndStopReturnsTheButton) {
    ASSERT_EQ(dialog.PortList().currentText().toStdString(), PortName(line.DevicePath()));
    ASSERT_TRUE(dialog.Control(ids::kStartStopButton)->isEnabled());
    test::LineEnd module(line.MasterFd());
    Connect();

    module.Send(EncodeTelemetryFrame("S000000 H0850 J045 I+021 "));
    EXPECT_TRUE(test::WaitUntil([this] { return TextOf(ids::kTemperature) == "+021"; }, kWait));
    ASSERT_TRUE(test::WaitForDisplay(dialog));
    EXPECT_EQ(TextOf(ids::kTacho), "0850");
    EXPECT_EQ(TextOf(ids::kSpeed), "045");
    EXPECT_TRUE(dialog.RxLog().toPlainText().startsWith("S000000 H0850 J045 I+021"));

    Press(ids::kStartStopButton);
    EXPECT_TRUE(WaitForStopped());
    // The worker lowers its running flag just after the closed notification has been handled.
    EXPECT_TRUE(test::WaitUntil([this] { return !dialog.Link().Running(); }, kWait));
    EXPECT_TRUE(boxes.Seen().empty());
}

// Presses Start/Stop once, at the moment the port list is enabled again after a stop: while
// the window handles the closed port, and the worker still waits for it to return.
class PressWhenTheListIsEnabled : public QObject {
  public:
    PressWhenTheListIsEnabled(QWidget& list, QAbstractButton& button)
        : m_list(list), m_button(button) {
        m_list.installEventFilter(this);
    }
    bool Pressed() const { return m_pressed; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_pressed && watched == &m_list && event->type() == QEvent::EnabledChange &&
            m_list.isEnabled()) {
            m_pressed = true;
            m_button.click();
        }
        return false;
    }

  private:
    QWidget& m_list;
    QAbstractButton& m_button;
    bool m_pressed = false;
};

// The window shows "Start" a moment before the worker has left the port; a Start pressed then
// opens the port again once it has, rather than being lost.
TEST_F(SerialWindowTest, StartPressedAsTheStopIsShownOpensThePortAgain) {
    Connect();
    PressWhenTheListIsEnabled press(
        dialog.PortList(), *qobject_cast<QAbstractButton*>(dialog.Control(ids::kStartStopButton)));
    Press(ids::kStartStopButton);
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            return press.Pressed() && Caption() == "Stop" &&
                   dialog.Link().Session().State() == serial::LinkState::Connected;
        },
        kWait));
    EXPECT_FALSE(dialog.PortList().isEnabled());
    EXPECT_TRUE(boxes.Seen().empty());
}

TEST_F(SerialWindowTest, EveryCommandButtonPutsItsFrameOnTheWire) {
    test::LineEnd module(line.MasterFd());
    Connect();
    const std::vector<std::pair<int, Bytes>> commands{
        {ids::kWriteProgramButton, {0xB6, 0x40, 0x01, 0x01, 0x07, 0x7F}},
        {ids::kReadProgramButton, {0xB6, 0x41, 0x00, 0x00, 0x00, 0x77}},
        {ids::kResetButton, {0xB6, 0x40, 0x00, 0x00, 0x00, 0x76}},
        {ids::kClearBButton, {0xB6, 0x40, 0x0B, 0x0B, 0x0B, 0x17}},
        {ids::kClearFButton, {0xB6, 0x40, 0x0F, 0x0F, 0x0F, 0x23}},
        {ids::kClearDButton, {0xB6, 0x40, 0x0D, 0x0D, 0x0D, 0x1D}},
    };
    Bytes expected;
    for (const auto& [button, frame] : commands) {
        Press(button);
        expected.insert(expected.end(), frame.begin(), frame.end());
        ASSERT_TRUE(test::WaitUntil([&] { return module.Count() >= expected.size(); }, kWait))
            << "button " << button;
    }
    EXPECT_EQ(module.ReceivedBytes(), expected);
    EXPECT_TRUE(dialog.TxLog().toPlainText().startsWith("B6 40 01 01 07 7F\nB6 41 00 00 00 77\n"));
}

// The gap as the reader sees it carries the scheduling noise of a busy machine: a try whose two
// bytes the reader took at once tells nothing, and a late reader or a worker held up between
// taking a byte and writing it can shorten one try. So the gap is judged by the median of
// several telling tries; without the pause on the wire most tries come out short.
TEST_F(SerialWindowTest, AsleepTheWakeUpByteReachesTheWireWellBeforeTheCommand) {
    test::LineEnd module(line.MasterFd());
    Connect();
    module.Send(EncodeTelemetryFrame("S000007 "));
    ASSERT_TRUE(test::WaitUntil([this] { return dialog.Monitor().ModuleAsleep(); }, kWait));

    const Bytes expected{0x00, 0xB6, 0x40, 0x01, 0x01, 0x07, 0x7F};
    std::vector<std::chrono::nanoseconds> gaps;
    for (std::size_t attempt = 1; attempt <= 15 && gaps.size() < 5; ++attempt) {
        Press(ids::kWriteProgramButton);
        ASSERT_TRUE(test::WaitUntil([&] { return module.Count() >= 7 * attempt; }, kWait));
        const auto seen = module.Received();
        const Bytes bytes = module.ReceivedBytes();
        ASSERT_EQ(Bytes(bytes.end() - 7, bytes.end()), expected);
        const auto& wakeUp = seen[seen.size() - 7];
        const auto& start = seen[seen.size() - 6];
        if (wakeUp.wakeUp != start.wakeUp) {
            gaps.push_back(start.at - wakeUp.at);
        }
    }
    ASSERT_EQ(gaps.size(), 5u);
    std::sort(gaps.begin(), gaps.end());
    EXPECT_GE(gaps[2], 5700us);
    EXPECT_TRUE(dialog.TxLog().toPlainText().startsWith(
        "00 5ms delay to wake the module\nB6 40 01 01 07 7F\n"));
}

TEST_F(SerialWindowTest, FailedOpenShowsOneMessageAndStartTriesAgain) {
    Select("ttyNONE9");
    for (std::size_t attempt = 1; attempt <= 2; ++attempt) {
        Press(ids::kStartStopButton);
        ASSERT_TRUE(test::WaitUntil([&] { return boxes.Seen().size() == attempt; }, kWait));
        EXPECT_EQ(boxes.Seen().back(), "Get configuration port has problem.");
        ASSERT_TRUE(test::WaitUntil([this] { return !dialog.Link().Running(); }, kWait));
        EXPECT_EQ(Caption(), "Start");
        EXPECT_TRUE(dialog.PortList().isEnabled());
    }
    EXPECT_EQ(dialog.Link().MessagesShown().size(), 2u);
}

TEST_F(SerialWindowTest, ClosingWhileAMessageWaitsEndsAtOnceWithTheWorkerGone) {
    Select("ttyNONE9");
    qint64 closeMs = -1;
    ::telvix::test::MachinePace pace;
    boxes.OnShown([&](QMessageBox&) {
        QElapsedTimer clock;
        clock.start();
        dialog.close();
        closeMs = clock.elapsed();
    });
    Press(ids::kStartStopButton);
    ASSERT_TRUE(test::WaitUntil([&] { return closeMs >= 0; }, kWait));
    EXPECT_LT(closeMs, pace.Allow(std::chrono::milliseconds(1000)).count());
    EXPECT_TRUE(test::WaitUntil([] { return test::MessageBoxOperator::OpenBox() == nullptr; }));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.Link().Running());
}

TEST_F(SerialWindowTest, DeviceChangesRebuildTheListAndKeepThePortsGiven) {
    test::FixedPortNames machine({"ttyUSB0"});
    MonitorDialog window(test::WithPorts(machine, {"/tmp/telvix-link"}));
    const auto entries = [&window] {
        QStringList texts;
        for (int i = 0; i < window.PortList().count(); ++i) {
            texts << window.PortList().itemText(i);
        }
        return texts;
    };
    EXPECT_EQ(entries(), (QStringList{"/tmp/telvix-link", "ttyUSB0"}));

    machine.Set({"ttyUSB0", "ttyACM0"});
    EXPECT_TRUE(test::WaitUntil([&] { return window.PortList().count() == 3; }, kWait));
    EXPECT_EQ(entries(), (QStringList{"/tmp/telvix-link", "ttyACM0", "ttyUSB0"}));
    EXPECT_EQ(window.PortList().currentIndex(), 0);

    machine.Set({});
    EXPECT_TRUE(test::WaitUntil([&] { return window.PortList().count() == 1; }, kWait));
    EXPECT_TRUE(window.Control(ids::kStartStopButton)->isEnabled());
}

TEST(SerialWindowStartUpTest, StartIsEnabledOnceAPortAppears) {
    test::FixedPortNames machine;
    MonitorDialog window(test::WithPorts(machine));
    QWidget* start = window.Control(ids::kStartStopButton);
    EXPECT_FALSE(start->isEnabled());
    machine.Set({"ttyUSB0"});
    EXPECT_TRUE(test::WaitUntil([&] { return start->isEnabled(); }, kWait));
    EXPECT_EQ(window.PortList().itemText(0), "ttyUSB0");
}

}  // namespace
}  // namespace telvix::app
