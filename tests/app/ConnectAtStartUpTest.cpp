// telvix --connect without a port on the command line: the device used last is opened where it
// is now, or nothing is, and the status bar says which. The remembered device sits in the test
// run's own settings folder.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QStatusBar>
#include <QTemporaryDir>

#include <memory>
#include <variant>

#include "app/MonitorApp.h"
#include "app/controls/PortListBox.h"
#include "app/remote/RemoteFeature.h"
#include "app/shell/AppSettings.h"
#include "app/shell/MainWindow.h"
#include "app/shell/RememberedPort.h"
#include "sim/PtyModule.h"
#include "tests/app/AppTestSupport.h"
#include "tests/outcome-support/Succeeded.h"

namespace telvix::app {
namespace {

// A USB adapter that is not plugged in.
serial::DeviceIdentity AbsentAdapter() {
    serial::DeviceIdentity adapter;
    adapter.vendorId = "0403";
    adapter.productId = "6001";
    adapter.serial = "A50285BI";
    adapter.model = "FT232R USB UART";
    return adapter;
}

class ConnectAtStartUpTest : public ::testing::Test {
  protected:
    ConnectAtStartUpTest()
        : names({listed.DevicePath().substr(std::string("/dev/").size())}),
          link(folder.filePath("telvix-link").toStdString()) {
        AppSettingsFile().clear();
        symlink(remembered.DevicePath().c_str(), link.c_str());
    }
    ~ConnectAtStartUpTest() override { AppSettingsFile().clear(); }

    // As the program starts with --connect and no port, on the test's port names.
    std::unique_ptr<MainWindow> StartWithConnect() {
        StartUpPlan plan =
            PlanStartUp(AppOptions{.demo = false, .ports = {}, .connect = true}, "", "/", names);
        plan.link.portNames = &names;
        auto window = std::make_unique<MainWindow>(std::move(plan.link));
        window->show();
        window->ConnectAtStartUp(plan.connection);
        return window;
    }

    // The port discovery lists, as ttyS0 is on most machines: never opened in another's stead.
    sim::PtyModule listed = Required(sim::PtyModule::Open());
    // The device behind the remembered link.
    sim::PtyModule remembered = Required(sim::PtyModule::Open());
    test::FixedPortNames names;
    QTemporaryDir folder;
    std::string link;
    test::MessageBoxOperator boxes;
};

TEST_F(ConnectAtStartUpTest, OpensTheRememberedDeviceOrNothingAndSaysWhich) {
    const std::string gone = folder.filePath("gone").toStdString();
    struct Case {
        const char* what;
        std::function<void()> remember;
        std::string opened;  // empty: nothing
        std::string status;
    };
    const Case cases[] = {
        {"nothing remembered", [] {}, "",
         "No port given and no device used before: nothing was opened"},
        {"an adapter that is absent", [] { RememberDevice(AbsentAdapter()); }, "",
         "The device last used, FT232R USB UART (A50285BI), is absent: nothing was opened"},
        {"a path that is gone", [&] { RememberDevice(serial::IdentityOfGivenPath(gone)); }, "",
         "The device last used, " + gone + ", is absent: nothing was opened"},
        // As an earlier version left it; the name now belongs to another terminal.
        {"a pseudo-terminal present again under its name",
         [&] {
             AppSettingsFile().setValue("port/path", QString::fromStdString(listed.DevicePath()));
         },
         "",
         "The device last used, " + listed.DevicePath() +
             ", was a temporary pseudo-terminal: nothing was opened"},
        {"a link that discovery does not list",
         [&] { RememberDevice(serial::IdentityOfGivenPath(link)); }, link,
         "Opening the device last used: " + link},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppSettingsFile().clear();
        c.remember();
        auto window = StartWithConnect();
        EXPECT_EQ(window->statusBar()->currentMessage().toStdString(), c.status);
        EXPECT_EQ(window->Dialog().Link().Running(), !c.opened.empty());
        if (!c.opened.empty()) {
            EXPECT_EQ(window->Dialog().PortList().currentText().toStdString(), c.opened);
            EXPECT_EQ(window->Dialog().Link().DeviceInUse().path, c.opened);
        }
        window->close();
    }
    EXPECT_TRUE(boxes.Seen().empty());
}

// A port the command line names is the one opened, with no word on the device used last, which
// is present here and would be selected otherwise.
TEST_F(ConnectAtStartUpTest, OpensThePortTheCommandLineNames) {
    RememberDevice(serial::IdentityOfGivenPath(link));
    // Named second in the list's order, after the remembered link.
    const std::string named = folder.filePath("z-link").toStdString();
    ASSERT_EQ(symlink(listed.DevicePath().c_str(), named.c_str()), 0);
    AppOptions viewer;
    viewer.remote.url =
        std::get<publish::BrokerUrl>(publish::ParseBrokerUrl("mqtt://127.0.0.1:1/van"));
    struct Case {
        const char* what;
        AppOptions options;
        std::string demoPort;
        std::string opened;
    };
    const Case cases[] = {
        {"--port", AppOptions{.demo = false, .ports = {named, link}}, "", named},
        {"--demo", AppOptions{.demo = true, .ports = {}}, listed.DevicePath(), listed.DevicePath()},
        {"--mqtt", viewer, "", "mqtt: van"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartUpPlan plan = PlanStartUp(c.options, c.demoPort, "/", names);
        plan.link.portNames = &names;
        MainWindow window(std::move(plan.link));
        RemoteFeature remote(window, c.options.remote);
        window.show();
        window.ConnectAtStartUp(plan.connection);
        EXPECT_EQ(window.Dialog().PortList().currentText().toStdString(), c.opened);
        EXPECT_TRUE(window.Dialog().LinkRunning());
        EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty())
            << window.statusBar()->currentMessage().toStdString();
        window.close();
    }
}

}  // namespace
}  // namespace telvix::app
