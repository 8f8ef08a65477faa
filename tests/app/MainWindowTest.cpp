// The application window around the dialog area: its menus, its size, its keyboard and the ways
// it closes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

#include "app/layout/ControlText.h"
#include "app/recordings/SessionsFeature.h"
#include "app/shell/MainWindow.h"
#include "app/trends/TrendsFeature.h"
#include "app/trends/TrendsWindow.h"
#include "core/display/ControlIds.h"
#include "sim/PtyModule.h"
#include "tests/app/AppTestSupport.h"
#include "tests/outcome-support/Succeeded.h"

namespace telvix::app {
namespace {

using test::kWait;

// A shown and active window whose port list holds one simulated module on a pseudo-terminal. The
// members depend on their order: the module opens first, its device path gives the port name, and
// the window is built with that name and destroyed before the other two.
class MainWindowTest : public ::testing::Test {
  protected:
    // The port list takes names without the directory, so "/dev/pts/3" becomes "pts/3".
    MainWindowTest()
        : names({line.DevicePath().substr(std::string("/dev/").size())}),
          window(test::WithPorts(names)) {}

    // Focus checks need the active window, since a widget reports hasFocus() only there. A fatal
    // failure here makes GoogleTest skip the test body.
    void SetUp() override {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The caption of the Start/Stop button is how these tests tell that the link has been started.
    QString Caption() const {
        return ControlText(window.Dialog().Control(core::ids::kStartStopButton));
    }
    // Starts the link as the operator does, with a click, then lets events run until the button
    // offers Stop. Tests that call this begin with a running link, so that a later stop proves
    // something.
    void Connect() {
        QTest::mouseClick(
            qobject_cast<QAbstractButton*>(window.Dialog().Control(core::ids::kStartStopButton)),
            Qt::LeftButton);
        ASSERT_TRUE(test::WaitUntil([this] { return Caption() == "Stop"; }, kWait));
    }

    sim::PtyModule line = Required(sim::PtyModule::Open());
    test::FixedPortNames names;
    MainWindow window;
};

TEST_F(MainWindowTest, AMenuAppearsInTheMenuBarOnlyWhileItHasEntries) {
    // The Connection menu comes with its entries (Start/Stop, reconnection).
    EXPECT_TRUE(window.ConnectionMenu().menuAction()->isVisible());
    // Each menu is emptied, given one entry and emptied again, so that both changes of visibility
    // are seen, and then gets its own entries back.
    for (QMenu* menu :
         {&window.FileMenu(), &window.ConnectionMenu(), &window.ViewMenu(), &window.HelpMenu()}) {
        // Without the entries that features put there.
        const QList<QAction*> entries = menu->actions();
        // The loop walks a copy of the list, because removeAction() changes the menu's own.
        for (QAction* action : entries) {
            menu->removeAction(action);
        }
        EXPECT_FALSE(menu->menuAction()->isVisible()) << menu->title().toStdString();
        QAction* entry = menu->addAction(QStringLiteral("Entry"));
        EXPECT_TRUE(menu->menuAction()->isVisible()) << menu->title().toStdString();
        menu->removeAction(entry);
        EXPECT_FALSE(menu->menuAction()->isVisible()) << menu->title().toStdString();
        // Removing an action from a menu does not delete it; the menu stays its parent, so the
        // entry would live on until the menu goes.
        delete entry;
        menu->addActions(entries);
    }
}

TEST_F(MainWindowTest, TheDialogAreaIsReachableWithinTheScreen) {
    // The available geometry leaves out what the desktop reserves, such as panels, so it can be
    // smaller than the screen.
    const QRect available = window.screen()->availableGeometry();
    EXPECT_LE(window.width(), available.width());
    EXPECT_LE(window.height(), available.height());
    QScrollArea& area = window.DialogScrollArea();
    EXPECT_EQ(area.widget(), &window.Dialog());
    EXPECT_TRUE(window.Dialog().isVisible());
    // Whatever does not fit can be scrolled to.
    EXPECT_GE(area.horizontalScrollBar()->maximum() + area.viewport()->width(),
              window.Dialog().width());
    // A scroll bar that starts at 0 reaches its maximum plus one viewport: a dialog 900 high in a
    // viewport of 600 needs a maximum of at least 300.
    EXPECT_GE(area.verticalScrollBar()->maximum() + area.viewport()->height(),
              window.Dialog().height());
}

TEST_F(MainWindowTest, TheDialogAreaKeepsItsKeyboardRules) {
    auto* entry = qobject_cast<QLineEdit*>(window.Dialog().Control(core::ids::kProgramEntry));
    entry->setFocus();
    ASSERT_TRUE(test::WaitUntil([entry] { return entry->hasFocus(); }));
    // In a plain QDialog Escape closes the dialog, Return can press the default button and the Tab
    // keys move the focus. Here the entry must keep the focus after each of them, and both window
    // and dialog must stay open.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Backtab}) {
        QTest::keyClick(entry, key);
        EXPECT_EQ(QApplication::focusWidget(), entry) << key;
    }
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.Dialog().isVisible());
}

TEST_F(MainWindowTest, ClosingTheWindowStopsTheLink) {
    Connect();
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.Dialog().result(), QDialog::Rejected);
    // The link need not have ended when close() returns, so its state is polled while events run,
    // up to kWait.
    EXPECT_TRUE(test::WaitUntil([this] { return !window.Dialog().Link().Running(); }, kWait));
}

TEST_F(MainWindowTest, TheDialogAreasCloseEntryClosesTheWindow) {
    Connect();
    const QList<QAction*> entries = window.Dialog().WindowMenu().actions();
    ASSERT_FALSE(entries.isEmpty());
    // The first entry of the dialog area's own window menu must close the whole window around it,
    // not just the embedded dialog.
    entries.first()->trigger();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(test::WaitUntil([this] { return !window.Dialog().Link().Running(); }, kWait));
}

// The ways the operator ends the program; each ends it with the Trends window open.
enum class Ending { CloseWindow, QuitEntry, QuitKeysInTrends };

// The window with its Trends and Sessions features, run once for each Ending. No port is needed,
// as these tests never start the link. The features hold on to the window, so it is declared
// before them and outlives them.
class ProgramEndTest : public ::testing::TestWithParam<Ending> {
  protected:
    // Looks at every top-level widget of the application, so a window left open by any feature
    // counts, not only the two the test opened itself.
    static bool AnyWindowShown() {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(),
                           [](const QWidget* shown) { return shown->isVisible(); });
    }

    MainWindow window{test::NoPorts()};
    TrendsFeature trends{window};
    SessionsFeature sessions{window};
};

TEST_P(ProgramEndTest, TheWindowClosesWithEveryOtherWindowOfTheProgram) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    trends.Open();
    // The Trends window has to be active before the key case, because Qt matches shortcuts against
    // the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(trends.Window()));
    // The spy records only signals sent after it is made, so it must exist before the ending is
    // triggered.
    QSignalSpy closed(&window, &MainWindow::Closed);

    switch (GetParam()) {
        case Ending::CloseWindow:
            window.close();
            break;
        case Ending::QuitEntry:
            // Last in the File menu, after the entries the features put there.
            ASSERT_EQ(window.FileMenu().actions().last(), &window.QuitAction());
            window.QuitAction().trigger();
            break;
        case Ending::QuitKeysInTrends:
            // The keys go to the Trends window, not to the main one, so quitting must work from
            // there too.
            QTest::keyClick(trends.Window(), Qt::Key_Q, Qt::ControlModifier);
            break;
    }
    // Some windows may close only once events run, hence the wait; Closed must have been sent by
    // then, once or more.
    EXPECT_TRUE(test::WaitUntil([] { return !AnyWindowShown(); }));
    EXPECT_FALSE(closed.isEmpty());
}

// GoogleTest builds the test names from these strings, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Endings, ProgramEndTest,
                         ::testing::Values(Ending::CloseWindow, Ending::QuitEntry,
                                           Ending::QuitKeysInTrends),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Ending::CloseWindow:
                                     return "CloseWindow";
                                 case Ending::QuitEntry:
                                     return "QuitEntry";
                                 case Ending::QuitKeysInTrends:
                                     return "QuitKeysInTrends";
                             }
                             // The three endings have returned by now; this gives the lambda a
                             // value on its remaining path.
                             return "";
                         });

}  // namespace
}  // namespace telvix::app
