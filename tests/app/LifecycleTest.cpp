// Keyboard, Show Log, pulse timers, the close sequence and the about box of the main window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#include "app/controls/LogView.h"
#include "app/dialog/AboutDialog.h"
#include "app/dialog/WindowDisplay.h"
#include "core/TelemetryMonitor.h"
#include "tests/app/AppTestSupport.h"

namespace telvix::app {
namespace {

// Drives a shown main window with real key and mouse events and with telemetry frames, then reads
// the effect from its widgets, timers and monitor. The setup waits until the window is active and
// the program entry has the focus, since the keyboard tests mean nothing before that. Timers and
// the modal about box need a running event loop, so those tests wait or queue their actions in
// advance. The about box is also tested alone, with a dialog as its owner.
class LifecycleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dialog.show();
        dialog.activateWindow();
        entry = qobject_cast<QLineEdit*>(dialog.Control(1052));
        entry->setFocus();
        // Activation is asynchronous, and a widget gets the real focus only in an active window,
        // so both waits are needed. A failure here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        ASSERT_TRUE(test::WaitUntil([this] { return entry->hasFocus(); }));
    }

    // Every click of every push button of the window.
    std::vector<std::unique_ptr<QSignalSpy>> SpyOnButtons() {
        // QSignalSpy is a QObject and can be neither copied nor moved, so the vector holds
        // pointers. A spy counts only from its creation on, so the caller must make them before
        // sending any key.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (auto* button : dialog.findChildren<QPushButton*>()) {
            spies.push_back(std::make_unique<QSignalSpy>(button, &QPushButton::clicked));
        }
        return spies;
    }

    MonitorDialog dialog{test::NoPorts()};
    // Owned by the dialog; set in SetUp and valid as long as the fixture.
    QLineEdit* entry = nullptr;
};

TEST_F(LifecycleTest, EscAndEnterNeitherCloseNorPressAnything) {
    const auto spies = SpyOnButtons();
    auto* reset = qobject_cast<QPushButton*>(dialog.Control(1048));
    // Both cases matter: from the entry, Enter would go to the dialog's default button, while a
    // focused button could take the key itself.
    for (QWidget* focus : {static_cast<QWidget*>(entry), static_cast<QWidget*>(reset)}) {
        focus->setFocus();
        // Return is the main key and Enter the one on the number pad; Qt reports them as different
        // keys.
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(focus, key);
        }
    }
    EXPECT_TRUE(dialog.isVisible());
    for (const auto& spy : spies) {
        EXPECT_EQ(spy->count(), 0);
    }
}

TEST_F(LifecycleTest, TabNeverMovesTheFocus) {
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        QTest::keyClick(entry, key);
        EXPECT_EQ(QApplication::focusWidget(), entry);
    }
}

TEST_F(LifecycleTest, EntryTakesTypingUpToThreeCharacters) {
    EXPECT_EQ(entry->text(), "117");
    // Puts the cursor after "117" with nothing selected, so the "4" would have to be a fourth
    // character and is refused.
    entry->end(false);
    QTest::keyClicks(entry, "4");
    EXPECT_EQ(entry->text(), "117");
    entry->selectAll();
    // The first character replaces the selection, then 5 and 9 fit and 3 is refused. The limit
    // counts characters, not the value, so 259 is accepted.
    QTest::keyClicks(entry, "2593");
    EXPECT_EQ(entry->text(), "259");
}

TEST_F(LifecycleTest, ShowLogStoresTheBoxAndEmptiesBothPanesOnEveryClick) {
    auto* box = qobject_cast<QCheckBox*>(dialog.Control(1009));
    // The box starts checked, so the first click stores 0 and the second 1. Both panes are filled
    // again before each click, so that finding them empty proves that this click cleared them.
    for (int expected : {0, 1}) {
        dialog.RxLog().Append("received\n");
        dialog.TxLog().Append("sent\n");
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(dialog.ShowLog(), expected);
        EXPECT_TRUE(dialog.RxLog().toPlainText().isEmpty());
        EXPECT_TRUE(dialog.TxLog().toPlainText().isEmpty());
    }
}

TEST_F(LifecycleTest, PulseLedGoesOutWhenItsTimerFires) {
    // Event code 2: factory remote unlock, a pulse on LED 1027 ended by timer 200.
    test::FeedFrame(dialog, "S000002 ");
    EXPECT_TRUE(dialog.Display().TimerRunning(200));
    EXPECT_NE(dialog.Monitor().Indicators()[core::Led::RemoteUnlock], 0);
    // The timer fires only while events are processed, which the wait does; a plain sleep would
    // leave the LED lit.
    EXPECT_TRUE(test::WaitUntil(
        [this] { return dialog.Monitor().Indicators()[core::Led::RemoteUnlock] == 0; }, 5000));
}

TEST_F(LifecycleTest, ClosingStopsThePulseTimersAndEndsTheDialog) {
    test::FeedFrame(dialog, "S000001 ");
    test::FeedFrame(dialog, "S000003 ");
    // Confirms that the timers really run before closing; otherwise the checks after it would pass
    // without proving anything.
    ASSERT_TRUE(dialog.Display().TimerRunning(300));
    ASSERT_TRUE(dialog.Display().TimerRunning(400));
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    for (int timer : {200, 300, 400, 500}) {
        EXPECT_FALSE(dialog.Display().TimerRunning(timer)) << timer;
    }
}

TEST_F(LifecycleTest, WindowMenuEndsWithSeparatorAndAboutEntryThatOpensTheAboutBox) {
    const QList<QAction*> entries = dialog.WindowMenu().actions();
    ASSERT_GE(entries.size(), 2);
    EXPECT_TRUE(entries[entries.size() - 2]->isSeparator());
    EXPECT_EQ(entries.last()->text(), "&About Telvix...");

    QString shownTitle;
    // trigger() does not return while the modal box is open, so the code that closes it has to be
    // queued first; it then runs inside the box's own event loop.
    QTimer::singleShot(0, [&shownTitle] {
        QWidget* about = QApplication::activeModalWidget();
        shownTitle = about->windowTitle();
        about->close();
    });
    entries.last()->trigger();
    EXPECT_EQ(shownTitle, "About Telvix");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(entry->text(), "117");
}

TEST(AboutDialogTest, ShowsTheVersionAndClosesWithItsDefaultButton) {
    // Declared before the about box, so it is destroyed after it and never tries to delete a child
    // that lives on the stack.
    MonitorDialog owner{test::NoPorts()};
    AboutDialog about(&owner);
    EXPECT_EQ(qobject_cast<QLabel*>(about.Control(AboutDialog::kVersionLineId))->text(),
              "Telvix Version 1.62");
    auto* ok = qobject_cast<QPushButton*>(about.Control(AboutDialog::kOkId));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(about.windowTitle(), "About Telvix");
    about.show();
    // Sent to the dialog and not to the button, so it is the default button setting that closes
    // the box.
    QTest::keyClick(&about, Qt::Key_Return);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace telvix::app
