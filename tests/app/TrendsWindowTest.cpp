// The Trends window on the real application window: it opens from View -> Trends and Ctrl+T,
// plots what the window received (values, gaps for malformed values, a level's unit switch as
// two series), follows live until zoomed or panned, and exports the visible range.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <chrono>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "app/shell/MainWindow.h"
#include "app/trends/TrendPlotWidget.h"
#include "app/trends/TrendSettings.h"
#include "app/trends/TrendsFeature.h"
#include "app/trends/TrendsWindow.h"
#include "core/display/ControlIds.h"
#include "core/protocol/TelemetryFrame.h"
#include "sim/ModuleSimulator.h"
#include "sim/PtyModule.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/LineEnd.h"
#include "tests/outcome-support/Succeeded.h"
#include "trend/TrendInput.h"
#include "trendview/TrendPlotLayout.h"

using namespace telvix::trend;

namespace telvix::app {
namespace {

using namespace std::chrono_literals;

// Drives a real main window with a small synthetic stream whose values follow simple formulas, so
// a test can compute the expected sample for a row instead of keeping a table. Frames enter
// through the dialog's reception, the trends feature stores them in its history, and the plot, the
// CSV and the images are then checked against that history or the formulas. Tests that compare the
// stream row by row rely on the history starting empty, so that row n holds frame n. The simulated
// drive is loaded through the recorder instead, and the settings test needs no window at all.
constexpr int kTrendFrames = 30;
constexpr int kMalformedFrame = 10;  // its speed is malformed
constexpr int kSwitchFrame = 15;     // the fuel level is given in litres from here on

// Whole numbers from 20 to 78, so the three-digit speed field carries them without loss and tests
// can compare with exact equality.
double SpeedOf(int frame) {
    return 20 + frame * 2;
}
// Steps of one half from 40.0 to 54.5: one decimal writes them exactly and a double holds them
// exactly, so no tolerance is needed.
double FuelOf(int frame) {
    return 40 + frame * 0.5;
}

// Builds the payload without its checksum. Frame 0 gives "S000000 J020 G040.0 H0800 "; from frame
// 15 the fuel tag is R instead of G, as in "R047.5". Every number has a fixed width, which the
// replacement below counts on.
std::string TrendFrameText(int frame) {
    char text[64];
    std::snprintf(text, sizeof text, "S000000 J%03d %c%05.1f H%04d ",
                  static_cast<int>(SpeedOf(frame)), frame < kSwitchFrame ? 'G' : 'R', FuelOf(frame),
                  800 + frame);
    std::string result = text;
    if (frame == kMalformedFrame) {
        // Overwrites the three digits after the speed tag: frame 10 would read J040 and becomes
        // J04A. The length stays the same and the other fields remain valid, so just the speed
        // turns into a gap.
        result.replace(result.find('J') + 1, 3, "04A");
    }
    return result;
}

// Shared fixture: a window without ports and the trends feature attached to it. The feature is
// built from the window, so the window must be declared first; it is then also destroyed last.
class TrendsWindowTest : public ::testing::Test {
  protected:
    TrendsWindowTest() : window(test::NoPorts()), trends(window) {}

    void SetUp() override {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The known stream through the window's own reception, frames at least 10 ms apart so that
    // each gets a pixel column of its own.
    void FeedKnownStream() {
        // Starting one second in the past lets the first frame go out without waiting.
        auto last = std::chrono::steady_clock::now() - 1s;
        for (int frame = 0; frame < kTrendFrames; ++frame) {
            while (std::chrono::steady_clock::now() - last < 10ms) {
                // Waits inside the event loop rather than sleeping, so the window's timers and
                // repaints go on between frames.
                QTest::qWait(1);
            }
            last = std::chrono::steady_clock::now();
            test::FeedFrame(window.Dialog(), TrendFrameText(frame));
        }
    }

    // Uses EXPECT because the ASSERT macros need a function returning void, and this one returns a
    // reference.
    TrendsWindow& OpenWithCtrlT() {
        QTest::keyClick(&window, Qt::Key_T, Qt::ControlModifier);
        EXPECT_NE(trends.Window(), nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(trends.Window()));
        return *trends.Window();
    }

    // Finds a series in a layout and returns a reference into it, so the caller must keep the
    // layout alive in a variable of its own. A missing series fails the test but still yields an
    // empty entry; that entry is static so the reference stays valid after the return.
    static const trendview::PlottedSeries& Plotted(const trendview::TrendPlotLayout& layout,
                                                   TrendSeries series) {
        for (const trendview::PlottedSeries& plotted : layout.series) {
            if (plotted.series == series) {
                return plotted;
            }
        }
        static const trendview::PlottedSeries none{series, {}, 0, {}};
        ADD_FAILURE() << "not plotted: " << Info(series).name;
        return none;
    }

    // Declaration order matters here: the feature takes the window in its constructor.
    MainWindow window;
    TrendsFeature trends;
};

// The window is created on demand: the pointer is null until the shortcut has been used, and a
// freshly opened plot follows live.
TEST_F(TrendsWindowTest, OpensFromTheViewMenuAndWithCtrlT) {
    EXPECT_TRUE(window.ViewMenu().actions().contains(&trends.OpenAction()));
    EXPECT_EQ(trends.OpenAction().text().remove('&'), "Trends");
    EXPECT_EQ(trends.OpenAction().shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    // Must be checked before the shortcut is sent, since that creates the window.
    EXPECT_EQ(trends.Window(), nullptr);
    TrendsWindow& opened = OpenWithCtrlT();
    EXPECT_TRUE(opened.isVisible());
    EXPECT_TRUE(opened.Plot().FollowLive());
}

// Checks the stream at two stages, first the stored samples and then the layout the plot computes
// from them, so a failure shows which stage went wrong.
TEST_F(TrendsWindowTest, PlotsTheValuesWithGapsAndTheUnitSwitchAsTwoSeries) {
    TrendsWindow& trendsWindow = OpenWithCtrlT();
    FeedKnownStream();
    trendsWindow.ShowSeries(
        {TrendSeries::Speed, TrendSeries::FuelLevelPercent, TrendSeries::FuelLevelLitres});
    trendsWindow.Plot().ShowWholeHistory();

    // The samples: one per frame, the malformed speed a gap, the level split by unit.
    const TrendHistory& history = trends.History();
    // Asserted rather than expected, because the loop below reads rows 0 to 29 by index.
    ASSERT_EQ(history.Frames().Size(), static_cast<std::size_t>(kTrendFrames));
    for (int frame = 0; frame < kTrendFrames; ++frame) {
        const auto row = static_cast<std::size_t>(frame);
        const double speed = history.Series(TrendSeries::Speed).ValueAt(row);
        if (frame == kMalformedFrame) {
            EXPECT_TRUE(std::isnan(speed));
        } else {
            EXPECT_EQ(speed, SpeedOf(frame)) << frame;
        }
        const bool litres = frame >= kSwitchFrame;
        const double percent = history.Series(TrendSeries::FuelLevelPercent).ValueAt(row);
        const double inLitres = history.Series(TrendSeries::FuelLevelLitres).ValueAt(row);
        // In each row exactly one of the two level series holds a number: percent in rows 0 to 14,
        // litres in rows 15 to 29. The other is NaN.
        EXPECT_EQ(std::isnan(percent), litres) << frame;
        EXPECT_EQ(std::isnan(inLitres), !litres) << frame;
        EXPECT_EQ(litres ? inLitres : percent, FuelOf(frame)) << frame;
    }

    // What the plot draws: every sample in a column of its own, in order, the line broken
    // only at the gap, and each level unit on its own series and axis.
    const trendview::TrendPlotLayout layout = trendsWindow.Plot().Layout();
    const trendview::PlottedSeries& speed = Plotted(layout, TrendSeries::Speed);
    // The malformed frame gets no column, which leaves 29 for 30 frames.
    ASSERT_EQ(speed.columns.size(), static_cast<std::size_t>(kTrendFrames - 1));
    for (std::size_t i = 0; i < speed.columns.size(); ++i) {
        // Maps a column index back to its frame by skipping the gap: column 9 is frame 9, column
        // 10 is frame 11 and column 28 is frame 29.
        const int frame = static_cast<int>(i) + (static_cast<int>(i) >= kMalformedFrame ? 1 : 0);
        const PlotColumn& column = speed.columns[i];
        // With one sample per column, minimum and maximum are the same value; two frames sharing a
        // pixel column would make them differ.
        EXPECT_EQ(column.min, SpeedOf(frame)) << frame;
        EXPECT_EQ(column.max, SpeedOf(frame)) << frame;
        // The line starts anew at the first column and at frame 11, right after the gap; all other
        // columns connect to the one before.
        EXPECT_EQ(column.joinsPrevious, i != 0 && frame != kMalformedFrame + 1) << frame;
        if (i > 0) {
            EXPECT_GT(column.column, speed.columns[i - 1].column);
        }
    }
    const trendview::PlottedSeries& percent = Plotted(layout, TrendSeries::FuelLevelPercent);
    const trendview::PlottedSeries& litres = Plotted(layout, TrendSeries::FuelLevelLitres);
    ASSERT_EQ(percent.columns.size(), static_cast<std::size_t>(kSwitchFrame));
    ASSERT_EQ(litres.columns.size(), static_cast<std::size_t>(kTrendFrames - kSwitchFrame));
    // The last percent value is frame 14 with 47.0 and the first litre value is frame 15 with
    // 47.5, so no sample is lost or doubled at the switch.
    EXPECT_EQ(percent.columns.back().max, FuelOf(kSwitchFrame - 1));
    EXPECT_EQ(litres.columns.front().min, FuelOf(kSwitchFrame));
    EXPECT_LT(percent.columns.back().column, litres.columns.front().column);
    EXPECT_NE(percent.axis, litres.axis);
    // A plotted series stores its axis as an index into the layout's axes.
    EXPECT_EQ(layout.axes[percent.axis].unit, "%");
    EXPECT_EQ(layout.axes[litres.axis].unit, "l");
}

// Goes through the states in order: following, held by a wheel zoom, following again through the
// check box, held by a drag. Each step starts from the state the previous one left.
TEST_F(TrendsWindowTest, FollowsLiveUntilZoomedOrPanned) {
    TrendsWindow& trendsWindow = OpenWithCtrlT();
    TrendPlotWidget& plot = trendsWindow.Plot();
    FeedKnownStream();
    // Brings the plot up to date at once, so the checks need not wait for a periodic refresh.
    trends.RefreshNow();
    ASSERT_TRUE(plot.FollowLive());
    EXPECT_EQ(plot.To(), trends.History().Latest());

    const QPoint middle = plot.rect().center();
    // An angle delta of 120 is one notch of a common mouse wheel, turned away from the user. The
    // position is the plot's centre.
    QWheelEvent wheel(middle, plot.mapToGlobal(middle), {}, QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Taken before the event, because the zoom must make the visible span shorter than this.
    const core::EventTime spanBefore = plot.To() - plot.From();
    // Sent synchronously, so the effect can be checked on the next line.
    QApplication::sendEvent(&plot, &wheel);
    EXPECT_FALSE(plot.FollowLive());
    EXPECT_FALSE(trendsWindow.FollowLiveBox().isChecked());
    EXPECT_LT(plot.To() - plot.From(), spanBefore);

    // New frames do not move a held plot.
    const EventTime heldTo = plot.To();
    // Reuses the text of frame 1, but it arrives now and so becomes the latest sample. A following
    // plot would move its right edge to it.
    test::FeedFrame(window.Dialog(), TrendFrameText(1));
    trends.RefreshNow();
    EXPECT_EQ(plot.To(), heldTo);

    // Back to following, then a drag to the right shows earlier times and holds again.
    trendsWindow.FollowLiveBox().setChecked(true);
    EXPECT_TRUE(plot.FollowLive());
    EXPECT_EQ(plot.To(), trends.History().Latest());
    const core::EventTime followedFrom = plot.From();
    QTest::mousePress(&plot, Qt::LeftButton, {}, middle);
    // A move event has no triggering button; the left button appears in the held-buttons state,
    // which marks the move as a drag. It goes 100 pixels to the right of the press.
    QMouseEvent drag(QEvent::MouseMove, QPointF(middle + QPoint(100, 0)),
                     plot.mapToGlobal(QPointF(middle + QPoint(100, 0))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&plot, &drag);
    QTest::mouseRelease(&plot, Qt::LeftButton, {}, middle + QPoint(100, 0));
    EXPECT_FALSE(plot.FollowLive());
    EXPECT_LT(plot.From(), followedFrom);
    // The pointer is the cursor whose values the plot reads out.
    ASSERT_TRUE(plot.Request().cursor.has_value());
}

// A Start on a real (pseudo-terminal) line begins a new history; a Stop keeps it.
TEST(TrendsStartTest, AStartBeginsANewHistoryAndAStopKeepsIt) {
    sim::PtyModule line = Required(sim::PtyModule::Open());
    // The port list takes names without the directory, so /dev/pts/4 would be given as pts/4.
    test::FixedPortNames names({line.DevicePath().substr(std::string("/dev/").size())});
    MainWindow window(test::WithPorts(names));
    TrendsFeature trends(window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Fed straight to the dialog with no port open, to give Start an old history to discard.
    for (int frame = 0; frame < 5; ++frame) {
        test::FeedFrame(window.Dialog(), TrendFrameText(frame));
    }
    ASSERT_EQ(trends.History().Frames().Size(), 5u);

    auto* button =
        qobject_cast<QAbstractButton*>(window.Dialog().Control(core::ids::kStartStopButton));
    ASSERT_NE(button, nullptr);
    const auto caption = [button] { return button->text(); };
    QTest::mouseClick(button, Qt::LeftButton);
    // Checked directly after the click with no wait between, so the history must be cleared by the
    // click itself and not by the first frame received.
    EXPECT_EQ(trends.History().Frames().Size(), 0u);
    EXPECT_FALSE(trends.History().Origin().has_value());
    // The line counts as open once the caption has changed; the frame is sent after that.
    ASSERT_TRUE(test::WaitUntil([&] { return caption() == "Stop"; }, 10000));

    test::LineEnd module(line.MasterFd());
    // This frame travels through the pseudo-terminal and therefore needs its full encoding. Frame
    // 7 carries speed 34, which tells it apart from the five discarded ones, whose speeds end at
    // 28.
    module.Send(EncodeTelemetryFrame(TrendFrameText(7)));
    ASSERT_TRUE(test::WaitUntil([&] { return trends.History().Frames().Size() == 1; }, 10000));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(test::WaitUntil([&] { return caption() == "Start"; }, 10000));
    // Still the one frame from the line: stopping neither clears the history nor adds to it.
    EXPECT_EQ(trends.History().Frames().Size(), 1u);
    EXPECT_EQ(trends.History().Series(TrendSeries::Speed).ValueAt(0), SpeedOf(7));
}

// Splits on plain commas, with no support for quoted cells. A file that cannot be opened gives no
// rows, which the caller's row count then catches.
std::vector<std::vector<std::string>> ReadCsv(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::stringstream cellsIn(line);
        for (std::string cell; std::getline(cellsIn, cell, ',');) {
            cells.push_back(cell);
        }
        // Reading up to a comma yields nothing after the last one, so the final empty cell is
        // added by hand. "0.05,40," would otherwise give two cells instead of three, and a gap in
        // the last series would shorten its row.
        if (!line.empty() && line.back() == ',') {
            cells.emplace_back();
        }
        rows.push_back(cells);
    }
    return rows;
}

// Reads the file back and compares it cell by cell with the history, then writes the same view as
// images.
TEST_F(TrendsWindowTest, ExportsTheVisibleRangeAsCsvThatReadsBackAsTheSamples) {
    TrendsWindow& trendsWindow = OpenWithCtrlT();
    FeedKnownStream();
    trendsWindow.ShowSeries({TrendSeries::Speed, TrendSeries::FuelLevelLitres});
    const SampleTable& frames = trends.History().Frames();
    // Frames 5 to 20 visible (or more, should the range be below the narrowest zoom).
    trendsWindow.Plot().SetRange(frames.TimeAt(5), frames.TimeAt(20));
    // The two bounds form a half-open row range. Were exactly frames 5 to 20 visible, it would be
    // 5 to 21, giving 16 data rows.
    const std::size_t first = frames.LowerBound(trendsWindow.Plot().From());
    const std::size_t last = frames.UpperBound(trendsWindow.Plot().To());
    ASSERT_EQ(first, 5u);
    ASSERT_GE(last, 21u);
    const std::string path = testing::TempDir() + "telvix-trends-export.csv";
    // An empty text means success; otherwise the comparison prints the error.
    ASSERT_EQ(trendsWindow.ExportCsv(QString::fromStdString(path)), "");

    const auto rows = ReadCsv(path);
    ASSERT_EQ(rows.size(), 1 + last - first);
    // The header has the time followed by the shown series in the order given. The percent series
    // is not shown and so has no column.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"time_s", "speed", "fuel_level_litres"}));
    const core::EventTime origin = *trends.History().Origin();
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // Row 0 of the file is the header, so file row 1 belongs to the first visible sample.
        const std::size_t row = first + i - 1;
        ASSERT_EQ(rows[i].size(), 3u);
        const double seconds = std::stod(rows[i][0]);
        // Times are seconds since the history's origin, kept to within a nanosecond.
        EXPECT_NEAR(seconds, std::chrono::duration<double>(frames.TimeAt(row) - origin).count(),
                    1e-9);
        for (std::size_t c = 0; c < 2; ++c) {
            const TrendSeries series = c == 0 ? TrendSeries::Speed : TrendSeries::FuelLevelLitres;
            const double sample = trends.History().Series(series).ValueAt(row);
            const std::string& cell = rows[i][c + 1];
            if (std::isnan(sample)) {
                // A gap is written as an empty cell, not as zero or NaN: the speed in row 10 and
                // the litres in rows 5 to 14.
                EXPECT_EQ(cell, "") << "row " << row;
            } else {
                // Exact equality requires the export to write enough digits for the double to be
                // read back unchanged.
                EXPECT_EQ(std::stod(cell), sample) << "row " << row;
            }
        }
    }

    // The same range as images.
    for (const char* name : {"telvix-trends-export.png", "telvix-trends-export.svg"}) {
        const std::string image = testing::TempDir() + name;
        EXPECT_EQ(trendsWindow.ExportImage(QString::fromStdString(image)), "") << name;
        // Opening at the end makes the position equal to the file size. A missing file reports -1
        // and fails as well.
        EXPECT_GT(std::ifstream(image, std::ios::binary | std::ios::ate).tellg(), 1000) << name;
    }
}

// A simulated drive of 20 minutes (played as a recording, one frame a second) drawn in the
// window: the picture is not blank but carries each shown series' colour in its plot area.
TEST_F(TrendsWindowTest, ShowsASimulatedDrive) {
    sim::ModuleSimulator simulator(sim::SimulatorOptions{}, sim::ModuleSimulator::TimePoint{});
    std::string drive;
    // 1200 frames at one a second make the 20 minutes. The times are computed, so the test does
    // not wait for them.
    for (int frame = 0; frame < 1200; ++frame) {
        drive += simulator.NextFrame(sim::ModuleSimulator::TimePoint{} + frame * 1s).frame;
    }
    std::istringstream in(drive);
    // The drive goes straight into the recorder before the trends window exists, so the window has
    // to draw history it did not see arrive.
    ASSERT_EQ(ReadRawCapture(in, trends.Recorder()), "");
    TrendsWindow& trendsWindow = OpenWithCtrlT();
    trendsWindow.Plot().ShowWholeHistory();
    const QImage shot = test::Grab(trendsWindow);
    // The layout gives the plot area in the plot widget's coordinates, while the picture is of the
    // whole window; the offset converts one to the other.
    const QRect plot = trendsWindow.Plot().Layout().plot.translated(
        trendsWindow.Plot().mapTo(&trendsWindow, QPoint(0, 0)));
    for (TrendSeries series : trendsWindow.Plot().Series()) {
        // A shown series that never received a value has no line to look for.
        if (!trends.History().Series(series).Used()) {
            continue;
        }
        const QColor colour = trendview::SeriesColor(series);
        const int pixels = test::CountPixels(shot, plot, [&colour](const QColor& c) {
            // The summed difference of the three channels may reach 39, so edge pixels slightly
            // blended with the background still count.
            return std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                       std::abs(c.blue() - colour.blue()) <
                   40;
        });
        EXPECT_GT(pixels, 200) << Info(series).name;
    }
    // Setting this variable to a file name keeps the picture for viewing; it does not affect the
    // result.
    if (const char* out = std::getenv("TELVIX_TRENDS_SHOT")) {
        shot.save(QString::fromLocal8Bit(out));
    }
}

// The history's length comes from the settings file in whole hours; anything else keeps a day.
TEST(TrendSettingsTest, HistoryLengthComesFromTheSettingsFile) {
    // Limits are one frame per second and one entry per minute: 2 hours give 2 * 3600 = 7200
    // frames and 2 * 60 = 120 minutes. The cases show 744 hours, or 31 days, still accepted, while
    // 0, 745 and a word fall back to 24 hours.
    struct Case {
        QVariant stored;  // invalid: no such key
        std::size_t frames;
        std::size_t minutes;
    };
    const std::vector<Case> cases{
        {QVariant(), 86400, 1440},       {QVariant(2), 7200, 120},
        {QVariant(744), 2678400, 44640}, {QVariant(0), 86400, 1440},
        {QVariant(745), 86400, 1440},    {QVariant(QStringLiteral("week")), 86400, 1440},
    };
    QTemporaryDir directory;
    for (const Case& c : cases) {
        QSettings settings(directory.filePath(QStringLiteral("telvix.ini")), QSettings::IniFormat);
        // All cases share one file, so the previous case's value must be removed first, above all
        // for the case without a key.
        settings.clear();
        if (c.stored.isValid()) {
            settings.setValue(QStringLiteral("trends/history_hours"), c.stored);
        }
        const TrendLimits limits = TrendLimitsFromSettings(settings);
        EXPECT_EQ(limits.frames, c.frames) << c.stored.toString().toStdString();
        EXPECT_EQ(limits.minutes, c.minutes) << c.stored.toString().toStdString();
    }
}

}  // namespace
}  // namespace telvix::app
