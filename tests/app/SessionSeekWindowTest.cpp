// Seeking in a session longer than the window's receive log and the reception's warm-up: the
// window shows the state the replay library's player has at every position (fields, indicators,
// CRC count, read-back, the receive log's tail, the wall time), and playing on after seeking
// back and forth tells the very events, and ends in the very state, of a straight play.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/controls/LogView.h"
#include "app/dialog/MonitorDialog.h"
#include "app/layout/ControlText.h"
#include "app/recordings/ReplayBar.h"
#include "app/recordings/SessionReplayFeature.h"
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

constexpr nanoseconds kWallStart = std::chrono::seconds(1'797'000'000);
// More frames than the receive log keeps, over more time than a seek's warm-up.
constexpr int kSeekFrames = 7000;
constexpr std::size_t kChunkBytes = 97;
constexpr milliseconds kChunkSpacing{2};

// Frames whose fields, remote pulse codes and lamps change all along, with a broken checksum
// now and then; cut into chunks that split frames anywhere.
std::string DriveBytes() {
    std::string bytes;
    for (int frame = 0; frame < kSeekFrames; ++frame) {
        char text[64];
        std::snprintf(text, sizeof text, "S%06d J%03d %c%05.1f H%04d ",
                      frame % 7 == 0    ? 100
                      : frame % 11 == 0 ? 2
                                        : 0,
                      frame * 3 % 200, frame % 2 == 0 ? 'G' : 'R', 30.0 + frame % 500,
                      900 + frame % 1000);
        std::string encoded = core::EncodeTelemetryFrame(text);
        if (frame % 97 == 5) {
            encoded.back() = encoded.back() == '0' ? '1' : '0';
        }
        bytes += encoded;
    }
    return bytes;
}

// The events a listener is told: each one's kind and time.
struct EventTimes final : core::TelemetryListener {
    void OnFrame(const core::FrameEvent& event) override { told.emplace_back('F', event.time); }
    void OnCrcError(const core::CrcErrorEvent& event) override {
        told.emplace_back('C', event.time);
    }
    void OnReply(const core::ReplyEvent& event) override { told.emplace_back('R', event.time); }
    std::vector<std::pair<char, core::EventTime>> told;
};

// A receive log's lines, without their line ends.
std::vector<std::string> LogLines(std::string_view text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string line(text.substr(at, end - at));
        std::erase(line, '\r');
        lines.push_back(std::move(line));
        at = end + 1;
    }
    return lines;
}

// Whether the pane shows the newest lines of `tail`, as many as it keeps (one of its lines is the
// empty one after the last line break). Told briefly: the logs are long.
::testing::AssertionResult PaneShowsTheTail(const LogView& pane, std::string_view tail) {
    const std::vector<std::string> shown = LogLines(pane.toPlainText().toStdString());
    const std::vector<std::string> expected = LogLines(tail);
    const std::size_t kept = std::min<std::size_t>(expected.size(), LogView::kMaxLines - 1);
    if (shown.size() != kept) {
        return ::testing::AssertionFailure()
               << shown.size() << " lines shown for " << expected.size() << " in the tail";
    }
    const auto mismatch =
        std::mismatch(shown.begin(), shown.end(), expected.end() - static_cast<long>(kept));
    if (mismatch.first != shown.end()) {
        return ::testing::AssertionFailure()
               << "shown \"" << *mismatch.first << "\" for \"" << *mismatch.second << '"';
    }
    return ::testing::AssertionSuccess();
}

class SessionSeekWindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(s_directory->isValid());
        test::WriteRecordedSession(Path(), DriveBytes(), kChunkBytes, kChunkSpacing, kWallStart);
    }
    static void TearDownTestSuite() {
        delete s_directory;
        s_directory = nullptr;
    }
    static std::string Path() { return s_directory->filePath("long.telvix").toStdString(); }

    SessionSeekWindowTest()
        : window(test::WithPorts(noPorts)), replay(window, [](QWidget&) { return QString(); }) {}

    void SetUp() override {
        window.show();
        ASSERT_TRUE(reader.Open(Path())) << reader.Error();
        ASSERT_TRUE(reference.Open());
        ASSERT_TRUE(reference.SeeksFromEvents());
        ASSERT_TRUE(replay.Open(QString::fromStdString(Path())));
        replay.Player().Pause();
        ASSERT_EQ(replay.Player().Duration(), reference.Duration());
    }

    // The window's state against the reference player's at the same position.
    void ExpectShowsTheReferenceState(const std::string& where) {
        ASSERT_TRUE(test::WaitForDisplay(window.Dialog()));
        for (const auto& [id, control] : reference.Display().Controls()) {
            const QWidget* shown = window.Dialog().Control(id);
            // Controls the display logic never wrote keep their captions.
            if (shown != nullptr && !control.text.empty() && id != core::ids::kStartStopButton) {
                EXPECT_EQ(ControlText(shown).toStdString(), control.text) << id << where;
            }
        }
        EXPECT_EQ(window.Dialog().Monitor().Snapshot(), reference.Monitor().Snapshot()) << where;
        EXPECT_EQ(window.Dialog().Monitor().CrcErrors(), reference.Monitor().CrcErrors()) << where;
        EXPECT_TRUE(PaneShowsTheTail(window.Dialog().RxLog(), reference.RecentRxLog())) << where;
        EXPECT_EQ(replay.Bar().WallClockLabel().toolTip(), UtcText(reference.WallTime())) << where;
    }

    void SeekBoth(nanoseconds position) {
        replay.Player().SeekTo(position);
        ASSERT_EQ(replay.Player().Position(), position);
        ASSERT_TRUE(reference.SeekTo(position));
    }

    bool PlayToTheEnd() {
        replay.Player().SetSpeed(ReplaySpeed::Fastest);
        replay.Player().Play();
        return test::WaitUntil(
            [this] { return replay.Player().AtEnd() && !replay.Player().Playing(); });
    }

    static inline QTemporaryDir* s_directory = new QTemporaryDir;
    test::FixedPortNames noPorts;
    MainWindow window;
    SessionReplayFeature replay;
    session::SessionReader reader;
    replay::SessionPlayer reference{reader};
};

TEST_F(SessionSeekWindowTest, ShowsTheStateTheLibrarysPlayerHasAtEveryPosition) {
    const nanoseconds duration = replay.Player().Duration();
    ASSERT_GT(duration, std::chrono::seconds(4));
    // The start, within the first warm-up, between chunks, on a chunk, back and forth, the end.
    const std::vector<nanoseconds> positions{
        nanoseconds{},    milliseconds(1500),   duration / 2 + milliseconds(1),
        duration / 5,     kChunkSpacing * 1500, duration,
        duration * 3 / 4, duration / 3,         milliseconds(2001)};
    for (const nanoseconds position : positions) {
        SeekBoth(position);
        ExpectShowsTheReferenceState(" at " + std::to_string(position.count()) + " ns");
    }
}

TEST_F(SessionSeekWindowTest, PlayingOnAfterSeeksTellsAndEndsAsAStraightPlay) {
    // A straight play from the start, in the window itself.
    EventTimes straight;
    window.Listeners().Add(straight);
    ASSERT_TRUE(PlayToTheEnd());
    window.Listeners().Remove(straight);
    ASSERT_TRUE(test::WaitForDisplay(window.Dialog()));
    const core::TelemetrySnapshot endState = window.Dialog().Monitor().Snapshot();
    const std::string endLog = window.Dialog().RxLog().toPlainText().toStdString();
    ASSERT_GT(straight.told.size(), static_cast<std::size_t>(kSeekFrames) / 2);

    const nanoseconds duration = replay.Player().Duration();
    for (const nanoseconds position :
         {duration * 4 / 5, duration / 5, duration, nanoseconds(milliseconds(700)), duration / 2}) {
        replay.Player().SeekTo(position);
    }
    const core::EventTime resumedAt = replay.Player().WallTime();
    EventTimes after;
    window.Listeners().Add(after);
    ASSERT_TRUE(PlayToTheEnd());
    window.Listeners().Remove(after);

    // What is told from there is exactly what the straight play told after that time.
    std::vector<std::pair<char, core::EventTime>> expected;
    std::copy_if(straight.told.begin(), straight.told.end(), std::back_inserter(expected),
                 [&](const auto& event) { return event.second > resumedAt; });
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(after.told, expected);
    ASSERT_TRUE(test::WaitForDisplay(window.Dialog()));
    EXPECT_EQ(window.Dialog().Monitor().Snapshot(), endState);
    EXPECT_TRUE(window.Dialog().RxLog().toPlainText().toStdString() == endLog);
    ASSERT_TRUE(reference.SeekTo(duration));
    ExpectShowsTheReferenceState(" at the end");
}

}  // namespace
}  // namespace telvix::app
