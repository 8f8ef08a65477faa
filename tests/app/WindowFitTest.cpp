// The application window on the screen: on a screen smaller than the window's natural size it
// opens with its frame inside the available area and the dialog area scrolls (only up and down
// where the screen is wide enough); made larger, the extra space goes to the receive log; its
// size and place are remembered.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "app/controls/LogView.h"
#include "app/shell/MainWindow.h"
#include "app/shell/WindowPlacement.h"
#include "core/display/ControlIds.h"
#include "tests/app/AppTestSupport.h"

namespace telvix::app {
namespace {

class WindowFitTest : public ::testing::Test {
  protected:
    WindowFitTest() : settings(directory.filePath("telvix.conf"), QSettings::IniFormat) {}

    // Whether scrolling to `control` brings all of it into view, or as much of it as the
    // viewport can hold.
    static bool ScrolledIntoView(QScrollArea& area, QWidget& control) {
        const QRect inDialog(control.mapTo(area.widget(), QPoint(0, 0)), control.size());
        area.ensureVisible(inDialog.center().x(), inDialog.center().y(), inDialog.width() / 2 + 1,
                           inDialog.height() / 2 + 1);
        const QRect inViewport(control.mapTo(area.viewport(), QPoint(0, 0)), control.size());
        const QRect seen = inViewport.intersected(area.viewport()->rect());
        return seen.size() == control.size().boundedTo(area.viewport()->size());
    }

    QTemporaryDir directory;
    QSettings settings;
};

TEST_F(WindowFitTest, OnASmallScreenTheFrameFitsAndTheDialogAreaScrolls) {
    MainWindow window(test::NoPorts());
    WindowPlacement placement(window, settings);
    const QRect available = window.screen()->availableGeometry();
    const QSize natural = window.Dialog().minimumSize();
    if (natural.height() <= available.height()) {
        GTEST_SKIP() << "the screen is not smaller than the window (run with QT_SCALE_FACTOR)";
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_TRUE(test::WaitUntil([&] { return available.contains(window.frameGeometry()); }))
        << "frame " << window.frameGeometry().height() << " high";
    // The dialog area keeps its natural size and layout; every corner of it can be scrolled to.
    QScrollArea& area = window.DialogScrollArea();
    EXPECT_EQ(window.Dialog().size().height(), natural.height());
    EXPECT_LT(area.viewport()->height(), natural.height());
    MonitorDialog& dialog = window.Dialog();
    for (QWidget* control :
         {dialog.Control(core::ids::kProgramEntry), dialog.Control(core::ids::kRxLog),
          dialog.Control(core::ids::kStartStopButton)}) {
        EXPECT_TRUE(ScrolledIntoView(area, *control))
            << control->metaObject()->className() << " " << control->width() << "x"
            << control->height() << " at " << control->mapTo(area.viewport(), QPoint()).x() << ","
            << control->mapTo(area.viewport(), QPoint()).y() << " viewport "
            << area.viewport()->width() << "x" << area.viewport()->height();
    }
}

// The dialog area's vertical scroll bar takes some of its width: where the screen has room for
// it beside the area, the window opens that much wider instead of scrolling sideways too.
TEST_F(WindowFitTest, OnAShortScreenTheWindowIsWideEnoughForTheDialogArea) {
    MainWindow window(test::NoPorts());
    const QRect available = window.screen()->availableGeometry();
    const QSize natural = window.Dialog().minimumSize();
    QScrollArea& area = window.DialogScrollArea();
    const int bar = area.verticalScrollBar()->sizeHint().width();
    if (natural.height() <= available.height() || natural.width() + bar > available.width()) {
        GTEST_SKIP() << "the screen is not shorter than the window and wide enough for it (run "
                        "on a 1920x1080 screen with QT_SCALE_FACTOR=1.5)";
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_TRUE(test::WaitUntil([&] { return available.contains(window.frameGeometry()); }));
    EXPECT_TRUE(area.verticalScrollBar()->isVisible());
    EXPECT_FALSE(area.horizontalScrollBar()->isVisible())
        << "window " << window.width() << " wide, viewport " << area.viewport()->width()
        << ", dialog area " << natural.width();
    EXPECT_GE(area.viewport()->width(), natural.width());
}

// Stored on a larger screen, the window still opens within this one.
TEST_F(WindowFitTest, AStoredSizeLargerThanTheScreenIsFittedToIt) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    {
        QWidget larger;
        larger.setGeometry(QRect(available.topLeft(), available.size() + QSize(300, 200)));
        settings.setValue(WindowPlacement::kGeometryKey, larger.saveGeometry());
    }
    MainWindow window(test::NoPorts());
    WindowPlacement placement(window, settings);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(test::WaitUntil([&] { return available.contains(window.frameGeometry()); }));
}

TEST_F(WindowFitTest, ExtraSpaceGoesToTheReceiveLog) {
    MainWindow window(test::NoPorts());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    MonitorDialog& dialog = window.Dialog();
    const QSize natural = dialog.minimumSize();
    const QRect logBefore = dialog.RxLog().geometry();
    const QRect buttonBefore = dialog.Control(core::ids::kStartStopButton)->geometry();
    const int linesBefore = dialog.RxLog().viewport()->height();

    const QSize aroundViewport = window.size() - window.DialogScrollArea().viewport()->size();
    window.resize(aroundViewport + natural + QSize(240, 180));
    ASSERT_TRUE(test::WaitUntil([&] { return dialog.width() >= natural.width() + 240; }));
    const QSize extra = dialog.size() - natural;
    ASSERT_GE(extra.height(), 180);
    EXPECT_EQ(dialog.RxLog().geometry(), logBefore.adjusted(0, 0, extra.width(), extra.height()));
    EXPECT_GT(dialog.RxLog().viewport()->height(), linesBefore);
    // Its frame grows with it; everything else stays where it was.
    const auto* frame = qobject_cast<QGroupBox*>(
        dialog.RxLog().parentWidget()->childAt(dialog.RxLog().geometry().topLeft() - QPoint(2, 2)));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->geometry().contains(dialog.RxLog().geometry()));
    EXPECT_EQ(dialog.Control(core::ids::kStartStopButton)->geometry(), buttonBefore);
}

TEST_F(WindowFitTest, SizeAndPlaceAreRememberedWithTheSettings) {
    const QSize chosen(520, 400);
    {
        MainWindow window(test::NoPorts());
        WindowPlacement placement(window, settings);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.resize(chosen);
        ASSERT_TRUE(test::WaitUntil([&] { return window.size() == chosen; }));
        window.close();
    }
    EXPECT_TRUE(settings.contains(WindowPlacement::kGeometryKey));
    MainWindow again(test::NoPorts());
    WindowPlacement placement(again, settings);
    EXPECT_EQ(again.size(), chosen);
}

}  // namespace
}  // namespace telvix::app
