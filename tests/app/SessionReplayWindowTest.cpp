// Replaying a session in the window: a session recorded while the window ran, opened and played
// to the end, leaves the window as the live link left it; seeking shows the state at that
// instant (as the core's own player has it); commands are disabled and the status bar says
// "Replay: ..." while a session is open; a file that is no session is told in a message box.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/layout/ControlText.h"
#include "app/recordings/EventExportAction.h"
#include "app/recordings/ReplayBar.h"
#include "app/recordings/ReplayTrends.h"
#include "app/recordings/SessionRecordFeature.h"
#include "app/recordings/SessionReplayFeature.h"
#include "app/shell/MainWindow.h"
#include "app/trends/TrendsFeature.h"
#include "core/TelemetryMonitor.h"
#include "core/display/ControlIds.h"
#include "core/protocol/TelemetryFrame.h"
#include "replay/SessionPlayer.h"
#include "session/SessionReader.h"
#include "sim/PtyModule.h"
#include "tests/app/AppTestSupport.h"
#include "tests/outcome-support/Succeeded.h"
#include "tests/process-support/TextLines.h"
#include "tests/window-support/ReceptionCounter.h"

using namespace telvix::core;

namespace telvix::app {
namespace {

// Records a live session from a pseudo-terminal, then replays, seeks, exports and closes it in the
// same window. Most of the tests start with RecordLive(), which needs the link connected before it
// records, and then open the resulting file. What the window shows is checked against the state
// captured while live, or against a separate SessionPlayer that reads the same file. The shared
// ReceptionCounter tells when the frames sent have arrived, so that no step runs ahead of the
// event loop.
std::string ReplayFrameText(int frame) {
    char text[64];
    // Frame 0 gives "S000100 J000 G030.0 H0900 " and frame 1 "S000000 J003 R031.0 H0911 ". Values
    // change from frame to frame, so a display left at the wrong frame shows up in the
    // comparisons.
    std::snprintf(text, sizeof text, "S%06d J%03d %c%05.1f H%04d ", frame % 7 == 0 ? 100 : 0,
                  frame * 3 % 200, frame % 2 == 0 ? 'G' : 'R', 30.0 + frame, 900 + frame * 11);
    return text;
}

// The buttons expected to be disabled while a session is open and enabled again once it is closed.
constexpr int kCommandButtons[] = {ids::kReadProgramButton, ids::kWriteProgramButton,
                                   ids::kResetButton,       ids::kClearBButton,
                                   ids::kClearFButton,      ids::kClearDButton};

class SessionReplayWindowTest : public ::testing::Test {
  protected:
    // The recorder's chooser names "drive" without a dialog, and the replay's returns an empty
    // name because the tests here pass their paths to Open() directly.
    SessionReplayWindowTest()
        : window(test::WithPorts(noPorts, {module.DevicePath()})),
          recorder(window, [this](QWidget&) { return directory.filePath("drive"); }),
          replay(window, [](QWidget&) { return QString(); }),
          exporter(window, replay) {}

    void SetUp() override {
        ASSERT_TRUE(directory.isValid());
        window.Listeners().Add(counter);
        window.show();
    }
    // The counter is declared after the window and so destroyed before it; removing it here keeps
    // the window from holding a listener that is gone.
    void TearDown() override { window.Listeners().Remove(counter); }

    void Send(int first, int count) {
        std::string bytes;
        for (int frame = first; frame < first + count; ++frame) {
            bytes += EncodeTelemetryFrame(ReplayFrameText(frame));
        }
        // A frame with a broken CRC, so that the error count is part of the state.
        std::string broken = EncodeTelemetryFrame(ReplayFrameText(first));
        // Swapping the last character for '1' if it is '0', and for '0' otherwise, makes sure that
        // it differs from the right one.
        broken.back() = broken.back() == '0' ? '1' : '0';
        bytes += broken;
        // The burst has to go out in one write; a short write fails here instead of leaving a cut
        // frame on the line. The assertion returns from Send() alone, not from its caller.
        ASSERT_EQ(::write(module.MasterFd(), bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }

    // Records three bursts of frames a little apart while the window shows them live.
    void RecordLive() {
        window.StartLink();
        // Recording starts only once the link is connected, so the bursts sent below fall wholly
        // inside the recording.
        ASSERT_TRUE(test::WaitUntil([this] {
            return window.Dialog().Link().Session().State() == serial::LinkState::Connected;
        }));
        recorder.RecordAction().trigger();
        ASSERT_TRUE(recorder.IsRecording());
        for (int burst = 0; burst < 3; ++burst) {
            Send(burst * 10, 10);
            // Each burst adds ten good frames and one broken one: after the first the wait is for
            // 10 frames and at least 1 rejected, after the third for 30 and at least 3.
            ASSERT_TRUE(test::WaitUntil(
                [&] { return counter.Frames() >= (burst + 1) * 10 && counter.rejected > burst; }));
            // The pause spreads the bursts over time, so that a seek to part of the duration has
            // events on both sides.
            QTest::qWait(60);
        }
        ASSERT_TRUE(test::WaitForDisplay(window.Dialog()));
        recorder.Stop();
    }

    // Every control's text but the link's own (Start/Stop follows the link, not the data).
    std::map<int, std::string> ShownTexts() {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a map.
        EXPECT_TRUE(test::WaitForDisplay(window.Dialog()));
        std::map<int, std::string> texts;
        // Probes a range of ids; those with no control behind them give null and are skipped.
        for (int id = ids::kTacho; id < ids::kTacho + 200; ++id) {
            const QWidget* control = window.Dialog().Control(id);
            if (control != nullptr && id != ids::kStartStopButton) {
                texts[id] = ControlText(control).toStdString();
            }
        }
        return texts;
    }

    bool PlayToTheEnd() {
        replay.Player().SetSpeed(ReplaySpeed::Fastest);
        replay.Player().Play();
        // Both conditions are needed: the position may be at the end while the player has not
        // stopped yet.
        return test::WaitUntil(
            [this] { return replay.Player().AtEnd() && !replay.Player().Playing(); });
    }

    // Members are built in this order, and the window's constructor argument uses the module's
    // device path and the port names, so both come before it.
    sim::PtyModule module = Required(sim::PtyModule::Open());
    test::FixedPortNames noPorts;
    QTemporaryDir directory;
    MainWindow window;
    SessionRecordFeature recorder;
    SessionReplayFeature replay;
    EventExportAction exporter;
    test::ReceptionCounter counter;
};

TEST_F(SessionReplayWindowTest, ARecordedSessionPlayedToTheEndLeavesTheLiveFinalState) {
    RecordLive();
    const std::map<int, std::string> live = ShownTexts();
    const TelemetrySnapshot liveState = window.Dialog().Monitor().Snapshot();
    const int liveCrcErrors = window.Dialog().Monitor().CrcErrors();
    // Without an error in the live state, the comparison of the error counts at the end would
    // prove nothing.
    ASSERT_GT(liveCrcErrors, 0);
    window.Dialog().Link().Stop();
    // Stop() does not wait for the link to end, so the test does before it opens the file.
    ASSERT_TRUE(test::WaitUntil([this] { return !window.Dialog().Link().Running(); }));

    ASSERT_TRUE(replay.Open(recorder.FilePath()));
    EXPECT_TRUE(replay.IsOpen());
    // Had opening left the live texts standing, their equality after playing would say nothing
    // about the replay.
    EXPECT_NE(ShownTexts(), live);  // it starts over
    ASSERT_TRUE(PlayToTheEnd());
    EXPECT_EQ(ShownTexts(), live);
    EXPECT_EQ(window.Dialog().Monitor().Snapshot(), liveState);
    EXPECT_EQ(window.Dialog().Monitor().CrcErrors(), liveCrcErrors);
}

TEST_F(SessionReplayWindowTest, SeekingShowsTheStateAtThatInstant) {
    RecordLive();
    window.Dialog().Link().Stop();
    ASSERT_TRUE(replay.Open(recorder.FilePath()));
    // An opened session starts playing by itself; paused, its position stays put while the
    // reference is moved to it.
    replay.Player().Pause();

    // The core's own player of the same file is the reference for each instant.
    session::SessionReader reader;
    ASSERT_TRUE(reader.Open(recorder.FilePath().toStdString()));
    replay::SessionPlayer reference(reader);
    ASSERT_TRUE(reference.Open());
    ASSERT_EQ(reference.Duration(), replay.Player().Duration());
    const auto duration = replay.Player().Duration();
    // The order goes backwards as well as forwards: from a half back to a fifth, on to the end,
    // then back to a third. State from later frames must not survive a step back.
    for (const auto position : {duration / 2, duration / 5, duration, duration / 3}) {
        // The slider counts whole milliseconds, so a fraction is cut off: 180.7 ms is set as 180.
        // The position actually reached is therefore read back and given to the reference.
        replay.Bar().TimeSlider().setValue(static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(position).count()));
        const auto seekedTo = replay.Player().Position();
        ASSERT_TRUE(reference.SeekTo(seekedTo));
        const std::map<int, std::string> shown = ShownTexts();
        for (const auto& [id, control] : reference.Display().Controls()) {
            // Controls the display logic never wrote keep their captions.
            if (shown.contains(id) && !control.text.empty()) {
                EXPECT_EQ(shown.at(id), control.text) << id << " at " << seekedTo.count();
            }
        }
        EXPECT_EQ(window.Dialog().Monitor().CrcErrors(), reference.Monitor().CrcErrors());
        EXPECT_EQ(replay.Bar().WallClockLabel().toolTip(), UtcText(reference.WallTime()));
    }
}

// The times of the frames a player tells of.
struct FrameTimes final : TelemetryListener {
    // CRC errors and replies are ignored, so that entry n here matches row n of the frame table.
    void OnFrame(const FrameEvent& event) override { times.push_back(event.time); }
    void OnCrcError(const CrcErrorEvent&) override {}
    void OnReply(const ReplyEvent&) override {}
    std::vector<EventTime> times;
};

TEST_F(SessionReplayWindowTest, TheTrendsOfAnOpenedSessionAreItsOwnValuesOnTheRecordedTimes) {
    TrendsFeature trends(window);
    // Connected before the session is opened, since opening and closing are what must clear the
    // history.
    RestartTrendsWithReplay(replay, trends);
    RecordLive();
    // The history has to hold live values first, or their removal on opening could not be seen.
    ASSERT_EQ(trends.History().Frames().Size(), static_cast<std::size_t>(counter.Frames()));
    window.Dialog().Link().Stop();
    ASSERT_TRUE(test::WaitUntil([this] { return !window.Dialog().Link().Running(); }));

    session::SessionReader reader;
    ASSERT_TRUE(reader.Open(recorder.FilePath().toStdString()));
    replay::SessionPlayer reference(reader);
    ASSERT_TRUE(reference.Open());
    FrameTimes recorded;
    // Set before playing, because the listener hears only the events played after it is set.
    reference.SetListener(recorded);
    ASSERT_TRUE(reference.PlayUntil(reference.Duration()));
    ASSERT_FALSE(recorded.times.empty());

    // The live values are dropped: what is left is exactly the session's frames.
    ASSERT_TRUE(replay.Open(recorder.FilePath()));
    ASSERT_TRUE(PlayToTheEnd());
    const trend::SampleTable& frames = trends.History().Frames();
    // Checked before the loop, which uses the table's row numbers as indexes into the recorded
    // times.
    ASSERT_EQ(frames.Size(), recorded.times.size());
    for (std::size_t row = 0; row < frames.Size(); ++row) {
        EXPECT_EQ(frames.TimeAt(row), recorded.times[row]) << row;
    }

    replay.CloseAction().trigger();
    EXPECT_EQ(trends.History().Frames().Size(), 0U);
}

TEST_F(SessionReplayWindowTest, CommandsAreDisabledAndTheStatusBarSaysReplayUntilClosed) {
    RecordLive();
    // The link is still running here; opening the session is expected to stop it, which the wait
    // below confirms.
    ASSERT_TRUE(replay.Open(recorder.FilePath()));
    // Told at once: a short session may have played to its end by the time the link has stopped.
    EXPECT_TRUE(replay.ReplayLabel().isVisible());
    EXPECT_EQ(replay.ReplayLabel().text(), "Replay: playing");
    EXPECT_TRUE(test::WaitUntil([this] { return !window.Dialog().Link().Running(); }));
    EXPECT_TRUE(replay.Bar().isVisible());
    EXPECT_TRUE(replay.CloseAction().isEnabled());
    QMenu* module = nullptr;
    for (QAction* action : window.menuBar()->actions()) {
        // text() returns a copy, so taking out the mnemonic's '&' leaves the menu's own title as
        // it is.
        if (action->text().remove('&') == "Module") {
            module = action->menu();
        }
    }
    ASSERT_NE(module, nullptr);
    for (const int id : kCommandButtons) {
        EXPECT_FALSE(window.Dialog().Control(id)->isEnabled()) << id;
    }
    for (QAction* entry : module->actions()) {
        EXPECT_FALSE(entry->isEnabled()) << entry->text().toStdString();
    }

    replay.CloseAction().trigger();
    EXPECT_FALSE(replay.IsOpen());
    EXPECT_FALSE(replay.ReplayLabel().isVisible());
    EXPECT_FALSE(replay.Bar().isVisible());
    for (const int id : kCommandButtons) {
        EXPECT_TRUE(window.Dialog().Control(id)->isEnabled()) << id;
    }
    for (QAction* entry : module->actions()) {
        EXPECT_TRUE(entry->isEnabled()) << entry->text().toStdString();
    }
    // Start also returns to the link.
    ASSERT_TRUE(replay.Open(recorder.FilePath()));
    window.StartLink();
    EXPECT_FALSE(replay.IsOpen());
    EXPECT_TRUE(window.Dialog().Link().Running());
}

std::vector<std::string> ExportedLines(const QString& path) {
    return test::FileLines(path.toStdString());
}

// The whole session's events, or those up to the position shown, in either format; the part
// shown is the beginning of the whole, ending at the position's time.
TEST_F(SessionReplayWindowTest, ExportsTheWholeSessionOrThePartShown) {
    RecordLive();
    // A rejected frame is exported as an event too: three bursts of ten frames and one broken
    // frame make 33 lines, and 34 in the CSV file.
    const int events = counter.Frames() + counter.rejected;
    const QString jsonl = directory.filePath("all.jsonl");
    const QString csv = directory.filePath("all.csv");
    ASSERT_TRUE(exporter.Export(recorder.FilePath(), jsonl, replay::ExportFormat::JsonLines));
    ASSERT_TRUE(exporter.Export(recorder.FilePath(), csv, ExportFormatFor(csv)));
    const std::vector<std::string> whole = ExportedLines(jsonl);
    ASSERT_EQ(whole.size(), static_cast<std::size_t>(events));
    EXPECT_EQ(whole.front().rfind("{\"time\":", 0), 0u) << whole.front();
    EXPECT_EQ(ExportedLines(csv).size(), static_cast<std::size_t>(events) + 1);  // with its header

    window.Dialog().Link().Stop();
    ASSERT_TRUE(replay.Open(recorder.FilePath()));
    // Paused so that the repeated WallTime() calls below give the same instant.
    replay.Player().Pause();
    replay.Player().SeekTo(replay.Player().Duration() / 2);
    const QString part = directory.filePath("part.jsonl");
    ASSERT_TRUE(exporter.Export(recorder.FilePath(), part, replay::ExportFormat::JsonLines,
                                replay.Player().WallTime()));
    const std::vector<std::string> shown = ExportedLines(part);
    ASSERT_GT(shown.size(), 0u);
    // Also guards what follows: std::equal() reads as many lines from the whole as the part has,
    // and the line just after the part must exist.
    ASSERT_LT(shown.size(), whole.size());
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), whole.begin()));
    const std::string shownUntil = UtcText(replay.Player().WallTime()).toStdString();
    // The prefix {"time":" is 9 characters long, so the time's text starts at index 9. It is cut
    // to the length of shownUntil, so that both are compared as text at the same precision.
    const std::string lastTime = shown.back().substr(9, shownUntil.size());
    const std::string nextTime = whole[shown.size()].substr(9, shownUntil.size());
    EXPECT_LE(lastTime, shownUntil);
    EXPECT_GT(nextTime, shownUntil);
}

TEST_F(SessionReplayWindowTest, AFileThatIsNoSessionIsToldInAMessageBox) {
    // The session ending is used on purpose, so that the refusal has to come from the content and
    // not from the name.
    const QString text = directory.filePath("notes.telvix");
    std::ofstream(text.toStdString()) << "not a session\n";
    const QString damaged = directory.filePath("damaged.telvix");
    // The length 16 includes the closing NUL of SQLite's signature, which a plain C string would
    // lose.
    std::ofstream(damaged.toStdString())
        << std::string("SQLite format 3\0", 16) << std::string(2000, '\x7f');
    for (const QString& path : {text, damaged, directory.filePath("missing.telvix")}) {
        // Made before Open(), which shows the box, and anew for each file, so that one message is
        // expected each time.
        test::MessageBoxOperator boxes;
        EXPECT_FALSE(replay.Open(path));
        ASSERT_EQ(boxes.Seen().size(), 1u) << path.toStdString();
        EXPECT_NE(boxes.Seen().front().find(QFileInfo(path).fileName().toStdString()),
                  std::string::npos)
            << boxes.Seen().front();
        EXPECT_FALSE(replay.IsOpen());
        EXPECT_FALSE(replay.ReplayLabel().isVisible());
    }
}

}  // namespace
}  // namespace telvix::app
