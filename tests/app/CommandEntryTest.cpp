// The program number entry and its arrows as the operator uses them, and the command buttons
// while no link runs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "app/commands/CommandPanel.h"
#include "app/controls/LogView.h"
#include "app/controls/UpDownControl.h"
#include "core/TelemetryMonitor.h"
#include "core/display/ControlIds.h"
#include "tests/app/AppTestSupport.h"

namespace telvix::app {
namespace {

class CommandEntryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        entry = qobject_cast<QLineEdit*>(dialog.Control(core::ids::kProgramEntry));
        spin = qobject_cast<UpDownControl*>(dialog.Control(core::ids::kProgramSpin));
        entry->setFocus();
        ASSERT_TRUE(test::WaitUntil([this] { return entry->hasFocus(); }));
    }

    void Type(const char* text) {
        entry->selectAll();
        QTest::keyClick(entry, Qt::Key_Delete);
        QTest::keyClicks(entry, text);
    }
    void ClickArrow(Qt::ArrowType arrow) {
        for (auto* button : spin->findChildren<QToolButton*>()) {
            if (button->arrowType() == arrow) {
                QTest::mouseClick(button, Qt::LeftButton);
            }
        }
    }
    void Press(int id) {
        QTest::mouseClick(qobject_cast<QAbstractButton*>(dialog.Control(id)), Qt::LeftButton);
    }

    MonitorDialog dialog{test::NoPorts()};
    QLineEdit* entry = nullptr;
    UpDownControl* spin = nullptr;
};

// The up arrow and the Up key raise the number, skipping numbers with a zero digit; what was
// typed counts as soon as it is typed.
TEST_F(CommandEntryTest, ArrowsAndKeysStepFromWhatWasTyped) {
    struct Case {
        const char* typed;
        bool up;
        bool byKey;
        const char* shown;
    };
    for (const Case& c : {Case{"119", true, false, "121"}, Case{"199", true, true, "211"},
                          Case{"211", false, false, "199"}, Case{"121", false, true, "119"},
                          Case{"5", true, false, "111"}, Case{"5", false, false, "999"},
                          Case{"999", true, true, "999"}}) {
        SCOPED_TRACE(testing::Message()
                     << c.typed << (c.up ? " up" : " down") << (c.byKey ? " by key" : ""));
        Type(c.typed);
        if (c.byKey) {
            spin->setFocus();
            QTest::keyClick(spin, c.up ? Qt::Key_Up : Qt::Key_Down);
            entry->setFocus();
        } else {
            ClickArrow(c.up ? Qt::UpArrow : Qt::DownArrow);
        }
        EXPECT_EQ(entry->text(), c.shown);
        EXPECT_EQ(dialog.Commands().Program(), entry->text().toUInt());
    }
}

// Leaving the field, by a command button above all, normalises it before the command is built.
TEST_F(CommandEntryTest, LeavingTheFieldNormalisesTheNumber) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    for (const Case& c : {Case{"5", "111"}, Case{"105", "111"}, Case{"990", "991"},
                          Case{"12a", "111"}, Case{"-12", "999"}, Case{"", "117"}}) {
        SCOPED_TRACE(c.typed);
        Type(c.typed);
        Press(core::ids::kWriteProgramButton);
        EXPECT_EQ(entry->text(), c.shown);
        EXPECT_EQ(dialog.Commands().Program(), entry->text().toUInt());
        entry->setFocus();
        ASSERT_TRUE(test::WaitUntil([this] { return entry->hasFocus(); }));
        Type("117");
    }
}

// A click that leaves the focus in the field (a programmatic or assistive one) still builds
// Write Program from the normalised number, never from the digits as typed.
TEST_F(CommandEntryTest, WriteProgramNormalisesTheNumberWhenTheFocusStaysInTheField) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    for (const Case& c : {Case{"5", "111"}, Case{"990", "991"}, Case{"457", "457"}}) {
        SCOPED_TRACE(c.typed);
        Type(c.typed);
        qobject_cast<QAbstractButton*>(dialog.Control(core::ids::kWriteProgramButton))->click();
        EXPECT_TRUE(entry->hasFocus());
        EXPECT_EQ(entry->text(), c.shown);
        EXPECT_EQ(dialog.Commands().Program(), entry->text().toUInt());
    }
}

TEST_F(CommandEntryTest, CommandsWithoutARunningLinkSendAndLogNothing) {
    test::FeedFrame(dialog, "S000007 ");
    ASSERT_TRUE(dialog.Monitor().ModuleAsleep());
    for (int id :
         {core::ids::kWriteProgramButton, core::ids::kReadProgramButton, core::ids::kResetButton,
          core::ids::kClearBButton, core::ids::kClearFButton, core::ids::kClearDButton}) {
        Press(id);
    }
    EXPECT_TRUE(dialog.Link().Session().Drained());
    EXPECT_TRUE(dialog.TxLog().toPlainText().isEmpty());
}

}  // namespace
}  // namespace telvix::app
