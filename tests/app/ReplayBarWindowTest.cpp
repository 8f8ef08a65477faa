// A session replaying in the window, as the operator follows it: the read-back field shows the
// session's value from the start, the status bar tells whether the replay plays, is paused or
// has reached the end, a click on the time slider jumps to that moment, the bar shows the
// position as elapsed time and the wall-clock time in local time, and the window grows to make
// room for the bar when its screen allows. The session lasts 10:05 with a frame a second and a
// Read Program reply at 5:00.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/layout/ControlText.h"
#include "app/recordings/ReplayBar.h"
#include "app/recordings/ReplayTimeText.h"
#include "app/recordings/SessionReplayFeature.h"
#include "app/shell/AppSettings.h"
#include "app/shell/LinkStatusView.h"
#include "app/shell/MainWindow.h"
#include "core/TelemetryMonitor.h"
#include "core/display/ControlIds.h"
#include "core/protocol/TelemetryFrame.h"
#include "replay/SessionPlayer.h"
#include "session/SessionReader.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/WrittenSession.h"

namespace telvix::app {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

constexpr nanoseconds kWallStart = seconds(1'797'342'005);  // 2026-12-15T13:40:05Z
constexpr seconds kDuration{605};
constexpr seconds kReplyAt{300};
const std::string kLiveReply("\xB6\x41\x01\x02\x03\x00", 6);     // reads back 123
const std::string kSessionReply("\xB6\x41\x04\x05\x06\x00", 6);  // reads back 456

std::vector<test::TimedBytes> DriveChunks() {
    std::vector<test::TimedBytes> chunks;
    for (seconds at{0}; at <= kDuration; ++at) {
        char text[32];
        std::snprintf(text, sizeof text, "S000000 H%04d ", static_cast<int>(at.count()));
        std::string bytes = core::EncodeTelemetryFrame(text);
        if (at == kReplyAt) {
            bytes += kSessionReply;
        }
        chunks.push_back({at, bytes});
    }
    return chunks;
}

// The local time zone for a test, UTC+1 without daylight saving; the one before afterwards.
class LocalTimeZone {
  public:
    explicit LocalTimeZone(const char* zone) {
        if (const char* before = ::getenv("TZ")) {
            m_before = before;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~LocalTimeZone() {
        m_before ? ::setenv("TZ", m_before->c_str(), 1) : ::unsetenv("TZ");
        ::tzset();
    }

  private:
    std::optional<std::string> m_before;
};

class ReplayBarWindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(s_directory->isValid());
        test::WriteRecordedChunks(Path(), DriveChunks(), kWallStart);
    }
    static void TearDownTestSuite() {
        delete s_directory;
        s_directory = nullptr;
    }
    static std::string Path() { return s_directory->filePath("drive.telvix").toStdString(); }

    ReplayBarWindowTest()
        : window(test::WithPorts(noPorts)), replay(window, [](QWidget&) { return QString(); }) {}

    void SetUp() override {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Opened, as File -> Open Session... does, and held at its start.
    void OpenPaused() {
        ASSERT_TRUE(replay.Open(QString::fromStdString(Path())));
        replay.Player().Pause();
        ASSERT_EQ(replay.Player().Duration(), kDuration);
    }

    QString Readback() const {
        EXPECT_TRUE(test::WaitForDisplay(window.Dialog()));
        return ControlText(window.Dialog().Control(core::ids::kProgramReadback));
    }

    // A window size stored by another test does not apply here.
    struct FreshSettings {
        FreshSettings() { AppSettingsFile().clear(); }
    } fresh;
    test::FixedPortNames noPorts;
    MainWindow window;
    SessionReplayFeature replay;
    static QTemporaryDir* s_directory;
};

QTemporaryDir* ReplayBarWindowTest::s_directory = new QTemporaryDir;

TEST_F(ReplayBarWindowTest, TheReadBackFieldShowsTheSessionsValueFromTheStart) {
    test::FeedBytes(window.Dialog(), kLiveReply);
    ASSERT_EQ(Readback(), "123");
    OpenPaused();

    session::SessionReader reader;
    ASSERT_TRUE(reader.Open(Path())) << reader.Error();
    replay::SessionPlayer reference(reader);
    ASSERT_TRUE(reference.Open());
    // First as opened, then after seeks past the reply and back before it.
    for (const std::optional<nanoseconds> seek :
         {std::optional<nanoseconds>(), std::optional<nanoseconds>(kReplyAt + seconds(20)),
          std::optional<nanoseconds>(seconds(100))}) {
        if (seek) {
            replay.Player().SeekTo(*seek);
        }
        ASSERT_TRUE(reference.SeekTo(replay.Player().Position()));
        const std::string expected(reference.Monitor().Snapshot().programReadback.View());
        EXPECT_EQ(Readback().toStdString(), expected)
            << "at " << replay.Player().Position().count() << " ns";
        EXPECT_EQ(expected, seek && *seek > kReplyAt ? "456" : "");
    }
}

TEST_F(ReplayBarWindowTest, TheStatusBarTellsWhetherTheReplayPlaysIsPausedOrHasEnded) {
    ChunkPlayer& player = replay.Player();
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* status;
    };
    const Step steps[] = {
        {"opened", [&] { ASSERT_TRUE(replay.Open(QString::fromStdString(Path()))); },
         "Replay: playing"},
        {"paused", [&] { player.Pause(); }, "Replay: paused"},
        {"sought to the end", [&] { player.SeekTo(kDuration); }, "Replay: at the end"},
        {"played again from the start", [&] { player.Play(); }, "Replay: playing"},
        {"played to the end",
         [&] {
             player.SetSpeed(ReplaySpeed::Fastest);
             ASSERT_TRUE(test::WaitUntil([&] { return !player.Playing(); }));
         },
         "Replay: at the end"},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(replay.ReplayLabel().text().toStdString(), step.status) << step.what;
        EXPECT_TRUE(replay.ReplayLabel().isVisible()) << step.what;
        // The stopped link is not what is shown.
        EXPECT_FALSE(window.LinkStatus().Shown()) << step.what;
    }
    replay.Close();
    EXPECT_FALSE(replay.ReplayLabel().isVisible());
    EXPECT_TRUE(window.LinkStatus().Shown());
    EXPECT_EQ(window.LinkStatus().Text(), "stopped");
}

TEST_F(ReplayBarWindowTest, AClickOnTheTimeSliderJumpsToThatMoment) {
    OpenPaused();
    QSlider& slider = replay.Bar().TimeSlider();
    ASSERT_TRUE(test::WaitUntil([&] { return slider.isVisible() && slider.width() >= 200; }));
    // The handle's middle goes where the slider is clicked: a handle's half width off at most.
    const nanoseconds tolerance = kDuration * 8 / 100;
    for (const double fraction : {0.5, 0.25, 0.9}) {
        replay.Player().SeekTo(nanoseconds{});
        const QPoint at(static_cast<int>(fraction * slider.width()), slider.height() / 2);
        QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, at);
        const nanoseconds expected = std::chrono::duration_cast<nanoseconds>(kDuration * fraction);
        EXPECT_NEAR(replay.Player().Position().count(), expected.count(), tolerance.count())
            << "clicked at " << fraction << " of the slider";
        EXPECT_EQ(slider.value(),
                  std::chrono::duration_cast<milliseconds>(replay.Player().Position()).count());
        EXPECT_FALSE(replay.Player().Playing());
    }
}

TEST_F(ReplayBarWindowTest, TheBarShowsElapsedTimeAndTheLocalWallClockTime) {
    const LocalTimeZone centralEurope("CET-1");
    OpenPaused();
    struct Shown {
        seconds position;
        const char* elapsed;
        const char* wallClock;
        const char* utc;
    };
    const Shown rows[] = {
        {seconds(0), "0:00 / 10:05", "2026-12-15 14:40:05", "2026-12-15T13:40:05.000Z"},
        {seconds(83), "1:23 / 10:05", "2026-12-15 14:41:28", "2026-12-15T13:41:28.000Z"},
        {kDuration, "10:05 / 10:05", "2026-12-15 14:50:10", "2026-12-15T13:50:10.000Z"},
    };
    for (const Shown& row : rows) {
        replay.Player().SeekTo(row.position);
        EXPECT_EQ(replay.Bar().ElapsedLabel().text().toStdString(), row.elapsed);
        EXPECT_EQ(replay.Bar().WallClockLabel().text().toStdString(), row.wallClock);
        EXPECT_EQ(replay.Bar().WallClockLabel().toolTip().toStdString(), row.utc);
    }
}

TEST(ReplayTimeTextTest, ElapsedTimeIsInWholeSecondsWithHoursForSessionsOfAnHourOrMore) {
    using std::chrono::hours;
    using std::chrono::minutes;
    struct Row {
        nanoseconds position;
        nanoseconds duration;
        const char* text;
    };
    const Row rows[] = {
        {seconds(83), seconds(605), "1:23 / 10:05"},
        {milliseconds(59'999), milliseconds(605'999), "0:59 / 10:05"},
        {seconds(0), seconds(9), "0:00 / 0:09"},
        {seconds(5), hours(1), "0:00:05 / 1:00:00"},
        {hours(1) + minutes(2) + seconds(3), hours(2), "1:02:03 / 2:00:00"},
        {minutes(59) + seconds(59), minutes(59) + seconds(59), "59:59 / 59:59"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ElapsedText(row.position, row.duration).toStdString(), row.text);
    }
}

// Run on its own with a Full HD screen (see CMakeLists.txt); skipped on a screen that has no room
// for the bars around the dialog area.
TEST_F(ReplayBarWindowTest, OnAFullHdScreenTheWindowGrowsToFitTheBarWithoutScrollBars) {
    const QRect available = window.screen()->availableGeometry();
    const QSize natural = window.Dialog().minimumSize();
    if (natural.height() + 150 > available.height()) {
        GTEST_SKIP() << "the screen is too small for the window and the bar (run with the Full HD "
                        "screen)";
    }
    QScrollArea& area = window.DialogScrollArea();
    const auto fitsWithoutScrolling = [&] {
        return area.width() >= natural.width() && area.height() >= natural.height() &&
               !area.verticalScrollBar()->isVisible() && !area.horizontalScrollBar()->isVisible();
    };
    ASSERT_TRUE(test::WaitUntil(fitsWithoutScrolling));

    OpenPaused();
    ReplayBar& bar = replay.Bar();
    EXPECT_TRUE(test::WaitUntil([&] {
        return bar.isVisible() && bar.geometry().bottom() < area.geometry().top() &&
               fitsWithoutScrolling();
    })) << "dialog area "
        << area.width() << "x" << area.height() << " for " << natural.width() << "x"
        << natural.height() << "; scroll bars " << area.horizontalScrollBar()->isVisible()
        << area.verticalScrollBar()->isVisible();
    EXPECT_TRUE(available.contains(window.frameGeometry()));
}

}  // namespace
}  // namespace telvix::app
