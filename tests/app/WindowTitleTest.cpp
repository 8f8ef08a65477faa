// The window's title keeps the caption and names after it what the window shows: the port of
// the link in use, the session file being replayed, nothing once they have ended. (The remote
// vehicle's entry: see RemoteWindowTest.)
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTemporaryDir>
#include <chrono>
#include <functional>

#include "app/dialog/AppText.h"
#include "app/layout/ControlText.h"
#include "app/recordings/SessionReplayFeature.h"
#include "app/shell/MainWindow.h"
#include "core/display/ControlIds.h"
#include "core/protocol/TelemetryFrame.h"
#include "sim/PtyModule.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/WrittenSession.h"
#include "tests/outcome-support/Succeeded.h"

namespace telvix::app {
namespace {

using namespace std::chrono_literals;

class WindowTitleTest : public ::testing::Test {
  protected:
    WindowTitleTest()
        : names({module.DevicePath().substr(std::string("/dev/").size())}),
          window(test::WithPorts(names)),
          replay(window, [](QWidget&) { return QString(); }) {}

    void SetUp() override {
        ASSERT_TRUE(directory.isValid());
        window.show();
    }

    // Start or Stop, and the link's answer to it.
    void PressStartStop(const char* then) {
        QWidget* button = window.Dialog().Control(core::ids::kStartStopButton);
        qobject_cast<QAbstractButton*>(button)->click();
        ASSERT_TRUE(test::WaitUntil([&] { return ControlText(button) == then; }));
    }

    sim::PtyModule module = Required(sim::PtyModule::Open());
    test::FixedPortNames names;
    MainWindow window;
    SessionReplayFeature replay;
    QTemporaryDir directory;
};

TEST_F(WindowTitleTest, NamesWhatTheWindowShowsAfterTheCaption) {
    const QString caption =
        QString::fromLatin1(text::kTitlePrefix) + QString::fromLatin1(text::kVersion);
    const QString session = directory.filePath("drive.telvix");
    test::WriteRecordedSession(session.toStdString(), core::EncodeTelemetryFrame("S000000 J045 "),
                               8, 1s, 0ns);
    const QString port = QString::fromStdString(module.DevicePath());

    const struct {
        const char* step;
        std::function<void()> act;
        QString title;
    } steps[] = {
        {"at start", [] {}, caption},
        {"connected", [&] { PressStartStop("Stop"); }, caption + QString::fromUtf8(" — ") + port},
        {"stopped", [&] { PressStartStop("Start"); }, caption},
        {"connected again", [&] { PressStartStop("Stop"); },
         caption + QString::fromUtf8(" — ") + port},
        // The replay stops the link; the session is what the window shows.
        {"session opened", [&] { ASSERT_TRUE(replay.Open(session)); },
         caption + QString::fromUtf8(" — drive.telvix")},
        {"session closed", [&] { replay.Close(); }, caption},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_TRUE(test::WaitUntil([&] { return window.windowTitle() == step.title; }))
            << step.step << ": \"" << window.windowTitle().toStdString() << "\"";
    }
}

}  // namespace
}  // namespace telvix::app
