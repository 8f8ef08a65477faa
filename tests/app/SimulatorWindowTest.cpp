// The window against the virtual module, as an operator uses it: the demo set-up, live values and
// lamps, CRC errors, program write and read-back, the sleeping module's wake-up rule, and the
// module's process dying mid-stream.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "app/MonitorApp.h"
#include "app/controls/LogView.h"
#include "app/controls/PortListBox.h"
#include "app/layout/ControlText.h"
#include "app/shell/MainWindow.h"
#include "core/TelemetryMonitor.h"
#include "core/display/ControlIds.h"
#include "core/protocol/TelemetryFrame.h"
#include "sim/SimulatorRunner.h"
#include "tests/app/AppTestSupport.h"
#include "tests/outcome-support/Succeeded.h"
#include "tests/process-support/ChildProcess.h"
#include "tests/wait-support/MachinePace.h"
#include "tests/window-support/ReceptionCounter.h"

using namespace telvix::core;

namespace telvix::app {
namespace {

using test::kLongWait;

bool AnyLampLit(const IndicatorTable& table) {
    for (std::size_t lamp = 0; lamp < kLampCount; ++lamp) {
        if (table[static_cast<Lamp>(lamp)] != 0) {
            return true;
        }
    }
    return false;
}

sim::RunnerOptions FastModule() {
    sim::RunnerOptions options;
    options.framesPerSecond = 20;
    return options;
}

// The window set up as "telvix --demo" sets it up, on a module with the given options.
class SimulatorWindowTest : public ::testing::Test {
  protected:
    explicit SimulatorWindowTest(sim::RunnerOptions module = FastModule())
        : simulatorOwner(Required(sim::SimulatorRunner::Open(module))), simulator(*simulatorOwner) {
        simulator.Start();
        LinkOptions link =
            LinkOptionsFor(AppOptions{.demo = true, .ports = {}}, simulator.DevicePath(), "/");
        link.portNames = &noPorts;
        dialog.emplace(std::move(link));
        dialog->Monitor().SetListener(counter, counter.eventClock);
        dialog->show();
        dialog->activateWindow();
    }
    ~SimulatorWindowTest() override {
        if (dialog) {
            dialog->Monitor().ClearListener();
        }
    }

    QString TextOf(int id) const { return ControlText(dialog->Control(id)); }
    void Press(int id) {
        QTest::mouseClick(qobject_cast<QAbstractButton*>(dialog->Control(id)), Qt::LeftButton);
    }
    void Connect() {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&*dialog));
        Press(ids::kStartStopButton);
        ASSERT_TRUE(test::WaitUntil([this] { return counter.Frames() >= 2; }, kLongWait));
        EXPECT_EQ(TextOf(ids::kStartStopButton), "Stop");
    }

    std::unique_ptr<sim::SimulatorRunner> simulatorOwner;
    sim::SimulatorRunner& simulator;
    test::NoPortNames noPorts;
    test::MessageBoxOperator boxes;
    test::ReceptionCounter counter;
    std::optional<MonitorDialog> dialog;
};

TEST_F(SimulatorWindowTest, DemoPortIsSelectedAndStartShowsALiveModule) {
    EXPECT_EQ(dialog->PortList().currentText().toStdString(), simulator.DevicePath());
    EXPECT_TRUE(dialog->Control(ids::kStartStopButton)->isEnabled());
    Connect();
    EXPECT_TRUE(
        test::WaitUntil([this] { return AnyLampLit(dialog->Monitor().Indicators()); }, kLongWait));
    EXPECT_TRUE(test::WaitUntil(
        [this] { return !TextOf(ids::kTacho).isEmpty() && !TextOf(ids::kMileage).isEmpty(); },
        kLongWait));
    EXPECT_EQ(TextOf(ids::kCrcErrors), "0");
    EXPECT_TRUE(boxes.Seen().empty());
}

TEST_F(SimulatorWindowTest, ProgramWrittenIsReadBackIntoItsField) {
    Connect();
    auto* entry = qobject_cast<QLineEdit*>(dialog->Control(ids::kProgramEntry));
    entry->setFocus();
    entry->selectAll();
    QTest::keyClicks(entry, "406");
    // Leaving the field for the button turns the zero into a one before the number is sent.
    Press(ids::kWriteProgramButton);
    EXPECT_EQ(entry->text(), "416");
    Press(ids::kReadProgramButton);
    EXPECT_TRUE(
        test::WaitUntil([this] { return TextOf(ids::kProgramReadback) == "416"; }, kLongWait));
}

TEST_F(SimulatorWindowTest, ClosingMidStreamEndsAtOnceWithTheWorkerGone) {
    Connect();
    ::telvix::test::MachinePace pace;
    QElapsedTimer clock;
    clock.start();
    dialog->close();
    EXPECT_LT(clock.elapsed(), pace.Allow(std::chrono::milliseconds(1000)).count());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->Link().Running());
}

class CorruptingModuleTest : public SimulatorWindowTest {
  protected:
    static sim::RunnerOptions Corrupting() {
        sim::RunnerOptions options = FastModule();
        options.module.corruptEvery = 3;
        return options;
    }
    CorruptingModuleTest() : SimulatorWindowTest(Corrupting()) {}
};

TEST_F(CorruptingModuleTest, RejectedFramesAreCountedInTheCrcField) {
    Connect();
    EXPECT_TRUE(test::WaitUntil([this] { return counter.rejected >= 3; }, kLongWait));
    // The module keeps sending; once stopped, the field catches up with the last count.
    Press(ids::kStartStopButton);
    ASSERT_TRUE(test::WaitUntil([this] { return !dialog->Link().Running(); }, kLongWait));
    ASSERT_TRUE(test::WaitForDisplay(*dialog));
    EXPECT_GE(TextOf(ids::kCrcErrors).toInt(), 3);
    EXPECT_EQ(TextOf(ids::kCrcErrors).toInt(), dialog->Monitor().CrcErrors());
}

class SleepingModuleTest : public SimulatorWindowTest {
  protected:
    // At a calmer pace: the module drops a command whose bytes stop for 100 ms, and a slow
    // machine (a sanitizer build) repainting after every frame can hold the link that long.
    static sim::RunnerOptions Sleepy() {
        sim::RunnerOptions options;
        options.framesPerSecond = 4;
        options.module.commandTiming.sleepAfter = std::chrono::milliseconds(200);
        return options;
    }
    SleepingModuleTest() : SimulatorWindowTest(Sleepy()) {}
};

// A bare command is put on the line behind the window's back: the sleeping module ignores it.
// The window's own Read Program sends the wake-up byte first and is answered.
TEST_F(SleepingModuleTest, WakesOnlyForACommandAfterTheWakeUpByte) {
    Connect();
    ASSERT_TRUE(test::WaitUntil([this] { return dialog->Monitor().ModuleAsleep(); }, kLongWait));
    serial::LinkSession& link = dialog->Link().Session();
    for (std::uint8_t byte : {0xB6, 0x41, 0x00, 0x00, 0x00, 0x77}) {
        link.QueueByte(byte);
    }
    ASSERT_TRUE(test::WaitUntil([&] { return link.Drained(); }, kLongWait));
    const int framesThen = counter.Frames();
    ASSERT_TRUE(test::WaitUntil([&] { return counter.Frames() >= framesThen + 3; }, kLongWait));
    EXPECT_EQ(counter.replies, 0);

    // A frame may report another event in place of the sleep now and then; the window sends
    // the wake-up byte only while the last frame reported the sleep. A loaded machine may also
    // hold the link so long between two bytes of a command that the module drops it, so the
    // operator presses again; without the wake-up byte no press would ever be answered.
    for (int press = 0; press < 5 && counter.replies == 0; ++press) {
        ASSERT_TRUE(
            test::WaitUntil([this] { return dialog->Monitor().ModuleAsleep(); }, kLongWait));
        Press(ids::kReadProgramButton);
        const int framesAtPress = counter.Frames();
        test::WaitUntil(
            [&] { return counter.replies > 0 || counter.Frames() >= framesAtPress + 3; },
            kLongWait);
    }
    EXPECT_TRUE(
        test::WaitUntil([this] { return TextOf(ids::kProgramReadback) == "123"; }, kLongWait));
    EXPECT_GE(counter.replies, 1);
}

// A real module process, killed while it streams: the line hangs up under the window.
// "telvix capture.bin": the capture plays through the virtual module, which waits for the
// window to open its port, so the window shows its first frame; the link starts on its own.
TEST(CaptureWindowTest, ACaptureGivenToTheWindowPlaysFromItsFirstFrame) {
    QTemporaryDir folder;
    const std::string capture = folder.filePath("capture.bin").toStdString();
    std::ofstream(capture, std::ios::binary) << EncodeTelemetryFrame("S000000 J045 ");
    AppOptions options;
    options.recording = capture;
    std::string problem;
    std::optional<sim::RunnerOptions> module = VirtualModuleFor(options, problem);
    ASSERT_TRUE(module) << problem;
    const std::unique_ptr<sim::SimulatorRunner> simulatorOwner =
        Required(sim::SimulatorRunner::Open(*module));
    sim::SimulatorRunner& simulator = *simulatorOwner;
    simulator.Start();
    QTest::qWait(300);  // the window opens a moment after the module has started
    test::NoPortNames noPorts;
    StartUpPlan plan = PlanStartUp(options, simulator.DevicePath(), "/", noPorts);
    plan.link.portNames = &noPorts;
    MainWindow window(std::move(plan.link));
    window.show();
    window.ConnectAtStartUp(plan.connection);
    EXPECT_TRUE(test::WaitUntil(
        [&] { return ControlText(window.Dialog().Control(ids::kSpeed)) == "045"; }, kLongWait))
        << ControlText(window.Dialog().Control(ids::kSpeed)).toStdString();
}

TEST(SimulatorProcessWindowTest, KilledModuleGivesOneReadFailureAndTheStoppedLook) {
    test::ChildProcess module({TELVIX_SIM_EXECUTABLE, "--rate", "20"});
    const std::string device =
        module.ReadLine(std::chrono::milliseconds(kLongWait)).value_or("");  // its device path
    ASSERT_FALSE(device.empty());

    test::NoPortNames noPorts;
    test::MessageBoxOperator boxes;
    test::ReceptionCounter counter;
    MonitorDialog dialog(test::WithPorts(noPorts, {device}));
    dialog.Monitor().SetListener(counter, counter.eventClock);
    dialog.show();
    QTest::mouseClick(qobject_cast<QAbstractButton*>(dialog.Control(ids::kStartStopButton)),
                      Qt::LeftButton);
    ASSERT_TRUE(test::WaitUntil([&] { return counter.Frames() >= 2; }, kLongWait));

    // Dies at once, as a crashing or unplugged module would.
    module.Signal(SIGKILL);
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            return ControlText(dialog.Control(ids::kStartStopButton)) == "Start" &&
                   dialog.PortList().isEnabled() && !dialog.Link().Running();
        },
        kLongWait));
    EXPECT_EQ(boxes.Seen(),
              std::vector<std::string>{"Reading of serial communication has problem."});
    dialog.Monitor().ClearListener();
}

}  // namespace
}  // namespace telvix::app
