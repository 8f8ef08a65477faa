// The port box as the operator types into it: what the box shows is what Start opens. A typed
// device path opens that device and joins the list; text that names no device gives one
// open-failure message with its reason. Long paths show their end.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <string>

#include "app/controls/PortListBox.h"
#include "app/layout/ControlText.h"
#include "core/display/ControlIds.h"
#include "sim/PtyModule.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/LineEnd.h"
#include "tests/outcome-support/Succeeded.h"

namespace telvix::app {
namespace {

using test::kWait;

class TypedPortTest : public ::testing::Test {
  protected:
    TypedPortTest() : names({"ttyNONE9"}), dialog(test::WithPorts(names)) {}

    void SetUp() override {
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        ASSERT_EQ(dialog.PortList().currentText(), "ttyNONE9");
    }

    // Types into the box's edit field as the operator does, replacing what it shows.
    void Type(const std::string& text) {
        QLineEdit* edit = dialog.PortList().lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(text));
    }
    void PressStart() {
        QTest::mouseClick(
            qobject_cast<QAbstractButton*>(dialog.Control(core::ids::kStartStopButton)),
            Qt::LeftButton);
    }
    QString Caption() const { return ControlText(dialog.Control(core::ids::kStartStopButton)); }

    test::FixedPortNames names;
    test::MessageBoxOperator boxes;
    MonitorDialog dialog;
};

TEST_F(TypedPortTest, ATypedDevicePathOpensThatDeviceAndJoinsTheList) {
    sim::PtyModule line = Required(sim::PtyModule::Open());
    test::LineEnd module(line.MasterFd());
    Type(line.DevicePath());
    PressStart();
    ASSERT_TRUE(test::WaitUntil([this] { return Caption() == "Stop"; }, kWait));
    EXPECT_TRUE(boxes.Seen().empty());

    // The device opened is the one typed: a frame from its far end reaches the fields.
    module.Send(core::EncodeTelemetryFrame("S000000 I+021 "));
    EXPECT_TRUE(test::WaitUntil(
        [this] { return ControlText(dialog.Control(core::ids::kTemperature)) == "+021"; }, kWait));
    const QString path = QString::fromStdString(line.DevicePath());
    EXPECT_GE(dialog.PortList().findText(path), 0);
    EXPECT_EQ(dialog.PortList().itemText(dialog.PortList().currentIndex()), path);

    PressStart();
    EXPECT_TRUE(test::WaitUntil([this] { return Caption() == "Start"; }, kWait));
}

// As a --port argument: a relative path names a file under the working directory.
TEST_F(TypedPortTest, ATypedRelativePathIsTakenFromTheWorkingDirectory) {
    sim::PtyModule line = Required(sim::PtyModule::Open());
    QTemporaryDir directory;
    const QString link = directory.filePath("module-link");
    ASSERT_TRUE(QFile::link(QString::fromStdString(line.DevicePath()), link));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(directory.path()));
    Type("./module-link");
    PressStart();
    const bool connected = test::WaitUntil([this] { return Caption() == "Stop"; }, kWait);
    QDir::setCurrent(before);
    ASSERT_TRUE(connected);
    EXPECT_EQ(dialog.PortList().itemText(dialog.PortList().currentIndex()), link);
    EXPECT_TRUE(boxes.Seen().empty());
}

TEST_F(TypedPortTest, TypedTextThatNamesNoDeviceGivesOneMessageWithItsReason) {
    Type("/dev/telvix-no-such-port");
    PressStart();
    ASSERT_TRUE(test::WaitUntil([this] { return boxes.Seen().size() == 1; }, kWait));
    ASSERT_TRUE(test::WaitUntil([this] { return !dialog.Link().Running(); }, kWait));
    EXPECT_EQ(boxes.Seen().front(), "Get configuration port has problem.");
    ASSERT_EQ(dialog.Link().MessagesShown().size(), 1u);
    EXPECT_EQ(dialog.Link().MessagesShown().front(),
              "Get configuration port has problem.\n/dev/telvix-no-such-port: No such file or "
              "directory");
    // Nothing that names no device is listed; the box still shows what was typed.
    EXPECT_LT(dialog.PortList().findText("/dev/telvix-no-such-port"), 0);
    EXPECT_EQ(dialog.PortList().currentText(), "/dev/telvix-no-such-port");
    EXPECT_EQ(Caption(), "Start");
}

// As the window opens with a long path given on its command line, and after the operator has
// been in the field and left it.
TEST(TypedPortDisplayTest, ALongPathShowsItsEnd) {
    const QString path = "/dev/serial/by-id/usb-Telvix_CAN_Interface_Module_0123456789-if00";
    test::FixedPortNames names({"ttyNONE9"});
    LinkOptions options = test::WithPorts(names, {path.toStdString()});
    options.selectAtStartUp = path.toStdString();
    MonitorDialog dialog(std::move(options));
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QLineEdit* edit = dialog.PortList().lineEdit();
    ASSERT_EQ(edit->text(), path);
    ASSERT_GT(edit->fontMetrics().horizontalAdvance(path), edit->width());
    const auto endInView = [edit] {
        edit->grab();  // the field scrolls to its cursor as it draws
        return edit->cursorPosition() == edit->text().size() &&
               edit->rect().contains(
                   edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center());
    };
    EXPECT_TRUE(endInView());

    edit->setFocus();
    edit->home(false);
    ASSERT_FALSE(endInView());
    dialog.Control(core::ids::kProgramEntry)->setFocus();
    ASSERT_FALSE(edit->hasFocus());
    EXPECT_TRUE(endInView());
    EXPECT_EQ(dialog.PortList().view()->textElideMode(), Qt::ElideLeft);
}

}  // namespace
}  // namespace telvix::app
