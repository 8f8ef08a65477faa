// The application window guides the operator: commands that cannot go out or get no answer
// say so in the status bar, every command has a menu entry with a shortcut, and the Help menu
// has the legend and the about box.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <span>
#include <vector>

#include "app/commands/CommandFeedback.h"
#include "app/indicators/IndicatorLegend.h"
#include "app/layout/ControlText.h"
#include "app/shell/MainWindow.h"
#include "core/display/ControlIds.h"
#include "core/protocol/ModuleCommands.h"
#include "sim/PtyModule.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/LineEnd.h"
#include "tests/outcome-support/Succeeded.h"

namespace telvix::app {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::kWait;

// The text a widget last painted, as a person would have seen it.
class PaintedText : public QObject {
  public:
    // Qt calls the filter before the widget handles an event, so Last() stays empty until the
    // first paint after this point. `text` is kept and called later, so whatever it captures must
    // outlive this object.
    PaintedText(QWidget& widget, std::function<QString()> text)
        : m_widget(widget), m_text(std::move(text)) {
        widget.installEventFilter(this);
    }
    // The widget is held by reference, so it must still exist here.
    ~PaintedText() override { m_widget.removeEventFilter(this); }
    const QString& Last() const { return m_last; }

    // The text is read when a paint event arrives, so a change that has been set but not yet
    // painted is missing from Last(). Returning false lets the widget go on to paint itself.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_widget && event->type() == QEvent::Paint) {
            m_last = m_text();
        }
        return false;
    }

  private:
    QWidget& m_widget;
    std::function<QString()> m_text;
    QString m_last;
};

// The window is offered one port, the device of a PtyModule, and a test plays the module at the
// master end. Members are built in the order declared: `line` must exist before `names` can take
// its device path, and `window` comes last, so it is destroyed before the port names and the line.
class WindowGuidanceTest : public ::testing::Test {
  protected:
    // Port names are given without their folder: the five characters of "/dev/" are cut off, so
    // "/dev/pts/3" becomes "pts/3".
    WindowGuidanceTest()
        : names({line.DevicePath().substr(std::string("/dev/").size())}),
          window(test::WithPorts(names)) {}

    // Shortcuts and keyboard focus need an active window, so being visible is not enough.
    void SetUp() override {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The caption stands for the link's state in these tests: "Stop" while it runs, "Start" when
    // it does not.
    QString Caption() const {
        return ControlText(window.Dialog().Control(core::ids::kStartStopButton));
    }
    // The message as it can be seen, not merely set.
    QString Status() const { return test::ShownStatusMessage(*window.statusBar()); }
    // Clicks through mouse events, as an operator would. `id` must belong to a button, or the cast
    // gives null.
    void Press(int id) {
        QTest::mouseClick(qobject_cast<QAbstractButton*>(window.Dialog().Control(id)),
                          Qt::LeftButton);
    }
    // Waits for the caption, because the link need not be running yet when the click returns.
    void Connect() {
        Press(core::ids::kStartStopButton);
        ASSERT_TRUE(test::WaitUntil([this] { return Caption() == "Stop"; }, kWait));
    }
    // Titles are compared with their mnemonic mark, so "&Module" matches and "Module" does not.
    // The result is null when no menu has the title, which callers assert on before use.
    QMenu* MenuTitled(const QString& title) {
        for (QAction* action : window.menuBar()->actions()) {
            if (action->text() == title) {
                return action->menu();
            }
        }
        return nullptr;
    }

    sim::PtyModule line = Required(sim::PtyModule::Open());
    test::FixedPortNames names;
    test::MessageBoxOperator boxes;
    MainWindow window;
};

TEST_F(WindowGuidanceTest, ACommandWhileNotConnectedSaysSoInTheStatusBar) {
    for (int button : {core::ids::kReadProgramButton, core::ids::kWriteProgramButton,
                       core::ids::kClearDButton}) {
        // Without this, the message left by the previous button would satisfy the check for the
        // next one.
        window.statusBar()->clearMessage();
        Press(button);
        EXPECT_EQ(Status(), "Not connected: press Start first") << button;
    }
    // A refused command must not leave a wait for a reply running.
    EXPECT_FALSE(window.Dialog().Feedback().AwaitingReply());
}

TEST_F(WindowGuidanceTest, ReadProgramWithoutAReplyWithinASecondSaysSo) {
    test::LineEnd module(line.MasterFd());
    Connect();
    Press(core::ids::kReadProgramButton);
    // A command frame is six bytes. Their arrival shows that the request went out, so the message
    // that follows is about a silent module and not an unsent command.
    ASSERT_TRUE(test::WaitUntil([&] { return module.Count() >= 6; }, kWait));
    EXPECT_TRUE(test::WaitUntil(
        [this] { return Status() == "No reply from the module to Read Program"; }, kWait));
    // Nothing else changes: no message box, the link still runs.
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_EQ(Caption(), "Stop");
}

TEST_F(WindowGuidanceTest, ReadProgramAnsweredEndsTheWaitWithoutAMessage) {
    test::LineEnd module(line.MasterFd());
    Connect();
    Press(core::ids::kReadProgramButton);
    // The wait has to begin within the click itself, before the frame is seen on the line.
    EXPECT_TRUE(window.Dialog().Feedback().AwaitingReply());
    ASSERT_TRUE(test::WaitUntil([&] { return module.Count() >= 6; }, kWait));
    // Bytes three to five are the digits 1, 1 and 7, shown as "117". The last byte is the low
    // seven bits of the sum of the other five: 0xB6 + 0x41 + 1 + 1 + 7 = 0x100, which leaves 0x00.
    // The length is given because a string built from the literal alone would end before that
    // zero.
    module.Send(std::string("\xB6\x41\x01\x01\x07\x00", 6));
    ASSERT_TRUE(test::WaitUntil(
        [this] {
            return ControlText(window.Dialog().Control(core::ids::kProgramReadback)) == "117";
        },
        kWait));
    EXPECT_FALSE(window.Dialog().Feedback().AwaitingReply());
    EXPECT_TRUE(Status().isEmpty()) << Status().toStdString();
}

TEST_F(WindowGuidanceTest, EachShortcutTriggersItsCommand) {
    test::LineEnd module(line.MasterFd());
    QTest::keyClick(&window, Qt::Key_F5);
    ASSERT_TRUE(test::WaitUntil([this] { return Caption() == "Stop"; }, kWait));

    // Ctrl+R and Ctrl+Shift+R share a key, so the Shift modifier alone separates reading the
    // program from resetting the module. The first row expects the digits 1, 1, 7 although nothing
    // is typed, so it relies on the entry starting at 117.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Bytes frame;
    } commands[] = {
        {Qt::Key_W, Qt::ControlModifier, {0xB6, 0x40, 0x01, 0x01, 0x07, 0x7F}},
        {Qt::Key_R, Qt::ControlModifier, {0xB6, 0x41, 0x00, 0x00, 0x00, 0x77}},
        {Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier, {0xB6, 0x40, 0x00, 0x00, 0x00, 0x76}},
        {Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier, {0xB6, 0x40, 0x0B, 0x0B, 0x0B, 0x17}},
        {Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier, {0xB6, 0x40, 0x0F, 0x0F, 0x0F, 0x23}},
        {Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier, {0xB6, 0x40, 0x0D, 0x0D, 0x0D, 0x1D}},
    };
    Bytes expected;
    for (const auto& command : commands) {
        // With the focus in the dialog area, where the keyboard rules hold.
        window.Dialog().Control(core::ids::kProgramEntry)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), command.key, command.modifiers);
        // The expected bytes add up over the loop, so the wait is for 6, then 12, and finally 36
        // bytes.
        expected.insert(expected.end(), command.frame.begin(), command.frame.end());
        ASSERT_TRUE(test::WaitUntil([&] { return module.Count() >= expected.size(); }, kWait))
            << QKeySequence(command.key | command.modifiers).toString().toStdString();
    }
    // The waits accept surplus bytes; this comparison catches those, and a wrong order too.
    EXPECT_EQ(module.ReceivedBytes(), expected);

    QTest::keyClick(&window, Qt::Key_F5);
    EXPECT_TRUE(test::WaitUntil([this] { return Caption() == "Start"; }, kWait));
}

// What is seen is what goes out: a typed number that the entry's rule corrects is shown corrected,
// and the status bar says so, before Write Program's frame is queued for the line.
TEST_F(WindowGuidanceTest, WriteProgramShowsTheCorrectedNumberBeforeItsFrameLeaves) {
    test::LineEnd module(line.MasterFd());
    Connect();
    auto* entry = qobject_cast<QLineEdit*>(window.Dialog().Control(core::ids::kProgramEntry));
    const PaintedText entryShown(*entry, [entry] { return entry->text(); });
    const PaintedText statusShown(*window.statusBar(), [this] { return Status(); });
    QString entryAtSend;
    QString statusAtSend;
    // The tap sees bytes as they are queued and notes what had been painted by then, so a
    // correction painted later would fail the test. Checking the first byte passes over anything
    // that is not a command frame.
    window.Dialog().Link().Queue().SetTap([&](std::span<const std::uint8_t> bytes, auto) {
        if (bytes.front() == core::kCommandStart) {
            entryAtSend = entryShown.Last();
            statusAtSend = statusShown.Last();
        }
    });
    // The corrected rows give the next number without a zero digit: 105 becomes 111, since 106 to
    // 110 each contain a zero, and 990 becomes 991. A lone 5 becomes 111, the lowest such number
    // with three digits. 457 already fits and must bring no message.
    const struct {
        const char* typed;
        std::uint32_t sent;
        const char* status;
    } cases[] = {
        {"105", 111, "Program number corrected to 111 (each digit is 1 to 9)"},
        {"990", 991, "Program number corrected to 991 (each digit is 1 to 9)"},
        {"5", 111, "Program number corrected to 111 (each digit is 1 to 9)"},
        {"457", 457, ""},
    };
    Bytes expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        window.statusBar()->clearMessage();
        entry->setFocus();
        // Typing then replaces the number left by the previous case instead of adding to it.
        entry->selectAll();
        QTest::keyClicks(entry, c.typed);
        // The window has shown what was typed.
        ASSERT_TRUE(test::WaitUntil([&] { return entryShown.Last() == c.typed; }, kWait));
        // Ctrl+W leaves the focus in the field.
        QTest::keyClick(entry, Qt::Key_W, Qt::ControlModifier);
        const core::CommandFrame frame = core::WriteProgramFrame(c.sent);
        expected.insert(expected.end(), frame.begin(), frame.end());
        ASSERT_TRUE(test::WaitUntil([&] { return module.Count() >= expected.size(); }, kWait));
        // The typed text was painted before the shortcut, so finding the corrected number here
        // proves a repaint between the key press and the queueing.
        EXPECT_EQ(entryAtSend.toStdString(), std::to_string(c.sent));
        EXPECT_EQ(statusAtSend.toStdString(), c.status);
        EXPECT_EQ(entry->text().toStdString(), std::to_string(c.sent));
    }
    EXPECT_EQ(module.ReceivedBytes(), expected);
    // The tap refers to local variables of this test, while the window lives on in the fixture, so
    // it is removed before they go.
    window.Dialog().Link().Queue().SetTap(nullptr);
}

TEST_F(WindowGuidanceTest, EveryCommandHasAMenuEntryReachedByItsMnemonic) {
    QMenu* connection = MenuTitled("&Connection");
    QMenu* module = MenuTitled("&Module");
    ASSERT_NE(connection, nullptr);
    ASSERT_NE(module, nullptr);
    QStringList entries;
    for (QMenu* menu : {connection, module}) {
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator()) {
                continue;
            }
            EXPECT_TRUE(action->text().contains('&')) << action->text().toStdString();
            // Settings (check items) are reached by their mnemonic; commands also by a key.
            if (!action->isCheckable()) {
                EXPECT_FALSE(action->shortcut().isEmpty()) << action->text().toStdString();
                // remove() changes the string it is called on, hence the copy of the action's
                // text.
                entries << QString(action->text()).remove('&');
            }
        }
    }
    // Comparing the whole list also fixes the order and fails on an added or missing command.
    EXPECT_EQ(entries, (QStringList{"Start/Stop", "Read Program", "Write Program", "Reset Module",
                                    "Clear B", "Clear F", "Clear D"}));
    // Alt and the mnemonic open the menu.
    QTest::keyClick(&window, Qt::Key_M, Qt::AltModifier);
    EXPECT_TRUE(test::WaitUntil([module] { return module->isVisible(); }, kWait));
    module->close();
}

TEST_F(WindowGuidanceTest, HelpShowsTheLegendAndTheAboutBox) {
    QMenu* help = MenuTitled("&Help");
    ASSERT_NE(help, nullptr);
    QAction* legendEntry = nullptr;
    QAction* aboutEntry = nullptr;
    for (QAction* action : help->actions()) {
        const QString text = QString(action->text()).remove('&');
        legendEntry = text == "Indicator Legend" ? action : legendEntry;
        aboutEntry = text == "About Telvix..." ? action : aboutEntry;
    }
    ASSERT_NE(legendEntry, nullptr);
    ASSERT_NE(aboutEntry, nullptr);
    legendEntry->trigger();
    auto* legend = window.findChild<IndicatorLegend*>();
    ASSERT_NE(legend, nullptr);
    EXPECT_TRUE(legend->isVisible());
    // Asking a second time must reuse the legend window, not add another.
    legendEntry->trigger();
    EXPECT_EQ(window.findChildren<IndicatorLegend*>().size(), 1);

    QString aboutTitle;
    // Queued before the box opens, because trigger() is expected to return only once the box is
    // closed. The box's own event loop runs this, which reads the title and closes it. If no modal
    // window is up, the title stays empty and the check below fails.
    QTimer::singleShot(0, [&aboutTitle] {
        QWidget* box = QApplication::activeModalWidget();
        aboutTitle = box != nullptr ? box->windowTitle() : QString();
        if (box != nullptr) {
            box->close();
        }
    });
    aboutEntry->trigger();
    EXPECT_EQ(aboutTitle, "About Telvix");
}

}  // namespace
}  // namespace telvix::app
