// The window's link health in its status bar and the reconnection switch in its Connection
// menu, on a pseudo-terminal module.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>
#include <QAbstractButton>
#include <QAction>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <optional>
#include <thread>

#include "app/controls/PortDescriptionDelegate.h"
#include "app/controls/PortListBox.h"
#include "app/layout/ControlText.h"
#include "app/link/SerialLink.h"
#include "app/shell/AppSettings.h"
#include "app/shell/LinkStatusView.h"
#include "app/shell/MainWindow.h"
#include "app/shell/ReconnectSetting.h"
#include "app/shell/RememberedPort.h"
#include "core/display/ControlIds.h"
#include "core/model/TelemetrySnapshot.h"
#include "core/protocol/TelemetryFrame.h"
#include "sim/PtyModule.h"
#include "tests/app/AppTestSupport.h"
#include "tests/outcome-support/Succeeded.h"
#include "tests/process-support/ChildProcess.h"

namespace telvix::app {
namespace {

using test::kWait;

// Runs the main window against a pseudo-terminal: the test writes encoded frames to the master
// side while the window opens the device by name, then reads the status text and settings. The
// fixture opens the line first and clears the stored settings, so that each test starts from
// defaults; several then open a second window to see what was remembered. One test hands a frame
// straight to the listeners to rule out the event loop, and another starts the program as a child
// process and probes its device lock. The port description text is checked without a window.
bool WriteFrame(sim::PtyModule& line, const std::string& text) {
    const std::string frame = core::EncodeTelemetryFrame(text);
    return write(line.MasterFd(), frame.data(), frame.size()) == static_cast<ssize_t>(frame.size());
}

class LinkStatusWindowTest : public ::testing::Test {
  protected:
    // The names are relative to /dev: "/dev/pts/5" becomes "pts/5".
    LinkStatusWindowTest() : names({line.DevicePath().substr(std::string("/dev/").size())}) {
        AppSettingsFile().clear();
    }

    // Windows opened in one test share the stored settings, which is how the tests imitate a
    // restart.
    std::unique_ptr<MainWindow> OpenWindow() {
        auto window = std::make_unique<MainWindow>(test::WithPorts(names));
        window->show();
        return window;
    }
    static QString StatusText(MainWindow& window) { return window.LinkStatus().Text(); }
    // Start pressed, and the status bar saying the link is up.
    static bool StartAndWaitForTheLink(MainWindow& window) {
        QTest::mouseClick(
            qobject_cast<QAbstractButton*>(window.Dialog().Control(core::ids::kStartStopButton)),
            Qt::LeftButton);
        // This text appears before any frame has been written, so it stands for an open link and
        // not for received data.
        return test::WaitUntil(
            [&] { return StatusText(window).startsWith("connected, receiving"); }, kWait);
    }

    // Must stay declared before names, whose initialiser reads the device path; members are
    // initialised in declaration order.
    sim::PtyModule line = Required(sim::PtyModule::Open());
    test::FixedPortNames names;
};

TEST_F(LinkStatusWindowTest, ReconnectAutomaticallyIsOnByDefaultAndRemembered) {
    {
        // The inner scope destroys the first window before the second one is opened.
        auto window = OpenWindow();
        QAction& action = window->Reconnection().Action();
        // The ampersand only marks the keyboard shortcut, so the test leaves its position open.
        EXPECT_EQ(action.text().remove(QLatin1Char('&')), "Reconnect automatically");
        EXPECT_TRUE(action.isCheckable());
        EXPECT_TRUE(action.isChecked());
        EXPECT_TRUE(window->Dialog().Link().Reconnects());
        action.trigger();
        EXPECT_FALSE(window->Dialog().Link().Reconnects());
    }
    auto again = OpenWindow();
    EXPECT_FALSE(again->Reconnection().Action().isChecked());
    EXPECT_FALSE(again->Dialog().Link().Reconnects());
    again->Reconnection().Action().trigger();
    // The window "again" is still open here, so the choice must have been stored when the action
    // was triggered, not when its window closed.
    EXPECT_TRUE(OpenWindow()->Dialog().Link().Reconnects());
}

TEST_F(LinkStatusWindowTest, NoFrameForThreeSecondsShowsInTheWarningColourUntilTheNextFrame) {
    auto window = OpenWindow();
    EXPECT_EQ(StatusText(*window), "stopped");
    ASSERT_TRUE(StartAndWaitForTheLink(*window)) << StatusText(*window).toStdString();
    ASSERT_TRUE(WriteFrame(line, "S000000 H1001 "));
    // Waits until the first frame has been counted, so that the silence measured below starts from
    // a frame and not from the connection.
    ASSERT_TRUE(test::WaitUntil([&] { return StatusText(*window).contains("last frame"); }, kWait));
    EXPECT_FALSE(window->LinkStatus().Warning());

    // Nothing is written during this wait; the status has to change through the passing of time
    // alone.
    ASSERT_TRUE(test::WaitUntil(
        [&] { return StatusText(*window).startsWith("connected, no frame for 3 s"); }, kWait))
        << StatusText(*window).toStdString();
    EXPECT_TRUE(window->LinkStatus().Warning());

    ASSERT_TRUE(WriteFrame(line, "S000000 H1002 "));
    ASSERT_TRUE(test::WaitUntil(
        [&] { return StatusText(*window).startsWith("connected, receiving"); }, kWait))
        << StatusText(*window).toStdString();
    EXPECT_FALSE(window->LinkStatus().Warning());
    EXPECT_TRUE(StatusText(*window).contains("frames/s"));
}

// While frames come the status is refreshed with them, not by a wake-up of its own: a frame
// after the refresh period shows at once, with no turn of the event loop for the timer.
TEST_F(LinkStatusWindowTest, AFrameAfterTheRefreshPeriodRefreshesTheStatusAtOnce) {
    auto window = OpenWindow();
    ASSERT_TRUE(StartAndWaitForTheLink(*window)) << StatusText(*window).toStdString();
    // Makes sure that the "last frame" text found at the end can come only from the frame handed
    // over below.
    ASSERT_FALSE(StatusText(*window).contains("last frame"));

    // A blocking sleep lets the refresh period run out without processing events, so the view's
    // timer cannot refresh the text in the meantime.
    std::this_thread::sleep_for(std::chrono::milliseconds(LinkStatusView::kRefreshMs + 50));
    const core::TelemetrySnapshot state;
    // Calls the listeners directly, as going through the line would need the event loop to read
    // the bytes.
    window->Listeners().OnFrame(core::FrameEvent{{}, "S000000 H1001 ", state});
    EXPECT_TRUE(StatusText(*window).contains("last frame 0.0 s ago"))
        << StatusText(*window).toStdString();
}

// The port as a link to the line, the way socat's link= names its end: a name that stays.
TEST_F(LinkStatusWindowTest, RemembersTheDeviceOfTheLastConnectionAndTheWindowsPlace) {
    QTemporaryDir folder;
    const std::string link = folder.filePath("telvix-link").toStdString();
    ASSERT_EQ(symlink(line.DevicePath().c_str(), link.c_str()), 0);
    {
        MainWindow window(test::WithPorts(names, {link}));
        window.show();
        // The link has to be the selected entry already, because Start is clicked without choosing
        // a port.
        ASSERT_EQ(window.Dialog().PortList().currentText().toStdString(), link);
        window.move(40, 30);
        QTest::mouseClick(
            qobject_cast<QAbstractButton*>(window.Dialog().Control(core::ids::kStartStopButton)),
            Qt::LeftButton);
        ASSERT_TRUE(
            test::WaitUntil([&] { return StatusText(window).startsWith("connected"); }, kWait));
        window.close();
    }
    const std::optional<serial::DeviceIdentity> remembered = RememberedDevice();
    ASSERT_TRUE(remembered);
    EXPECT_TRUE(remembered->SameDevice(serial::IdentityOfGivenPath(link)));
    // names holds only the pseudo-terminal's own name, so the link's path can come only from what
    // was remembered.
    EXPECT_EQ(LocateRememberedDevice(names).entry, link);

    auto again = OpenWindow();
    EXPECT_EQ(again->pos(), QPoint(40, 30));
}

// A pseudo-terminal's name goes to another terminal once it closes: the device remembered
// before stays the one to look for.
TEST_F(LinkStatusWindowTest, APseudoTerminalIsNotRememberedAsTheDeviceLastUsed) {
    const serial::DeviceIdentity before = serial::IdentityOfGivenPath("/dev/telvix");
    // Stored beforehand, so the test can tell "left alone" from "never written".
    RememberDevice(before);
    {
        auto window = OpenWindow();
        ASSERT_TRUE(StartAndWaitForTheLink(*window)) << StatusText(*window).toStdString();
        // Checks that the device in use really counts as temporary; without this the final
        // comparison could pass for another reason.
        EXPECT_TRUE(window->Dialog().Link().DeviceInUse().IsTemporaryTerminal());
        window->close();
    }
    const std::optional<serial::DeviceIdentity> remembered = RememberedDevice();
    ASSERT_TRUE(remembered);
    EXPECT_EQ(remembered->path, before.path);
}

// The entry stays the name that is opened; the open list adds the device behind it.
TEST(PortDescriptionTest, ShowsTheDeviceBesideTheName) {
    EXPECT_EQ(PortDescriptionDelegate::DisplayText("ttyUSB0", "FT232R USB UART (A50285BI)"),
              QString::fromUtf8("ttyUSB0 \u2014 FT232R USB UART (A50285BI)"));
    // Without a description the dash is dropped as well.
    EXPECT_EQ(PortDescriptionDelegate::DisplayText("ttyS0", ""), "ttyS0");
}

// telvix --connect opens the port at once: the device is then locked against other users.
TEST_F(LinkStatusWindowTest, ConnectOptionStartsTheLinkAtOnce) {
    QTemporaryDir config;
    // The child gets its own settings folder, so it neither reads nor changes those of the test
    // process, and the offscreen platform lets it run without a display.
    test::ChildProcess window({"/usr/bin/env", "QT_QPA_PLATFORM=offscreen",
                               "XDG_CONFIG_HOME=" + config.path().toStdString(), TELVIX_EXECUTABLE,
                               "--connect", "--port", line.DevicePath()});
    const auto locked = [&] {
        // flock belongs to the open file description, so a descriptor opened here conflicts with
        // the window's lock. O_NOCTTY keeps the terminal from becoming the test's controlling
        // terminal.
        const int fd = open(line.DevicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        // LOCK_NB makes the call fail at once when the lock is held elsewhere. If the lock is
        // free, the probe takes it for a moment, and close gives it back before the next try.
        const bool held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (fd >= 0) {
            close(fd);
        }
        return held;
    };
    EXPECT_TRUE(test::WaitUntil(locked, kWait)) << window.Errors();
    window.Signal(SIGTERM);
    window.WaitForExit(std::chrono::seconds(10));
}

}  // namespace
}  // namespace telvix::app
