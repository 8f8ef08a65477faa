// Every control of the main window against the layout it must have: identifier, kind, text,
// position and size in dialog units, visibility.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <string>
#include <vector>

#include "app/controls/ColorEdit.h"
#include "app/controls/LogView.h"
#include "app/controls/PicturePlaceholder.h"
#include "app/controls/PortListBox.h"
#include "app/controls/UpDownControl.h"
#include "app/dialog/MonitorDialog.h"
#include "tests/app/AppTestSupport.h"

namespace telvix::app {
namespace {

// Compares the main window's direct children with a table written by hand. Each row's dialog units
// become a pixel rectangle, which finds the controls that have no identifier and is then compared
// with the real geometry, along with kind, text and visibility. Further tests on the same fixture
// measure captions in the font actually in use and check the window's flags and starting state.
// The fixture builds a new dialog for each test and never shows it, so the checks read what
// construction left behind. The port list is also tested alone, without a window.
enum class Kind {
    Label,
    CentredLabel,
    Picture,
    Value,
    CentredValue,
    Entry,
    UpDown,
    Button,
    Check,
    Group,
    CentredGroup,
    PortList,
    Log
};

// An aggregate filled by position, so the order of the members is the order of the values in each
// table row. A new member belongs at the end with a default, or every row has to change.
struct Expected {
    int id;  // -1: no identifier, found by kind and place
    Kind kind;
    // In dialog units, not pixels, so the table holds for any font; ExpectedRect does the
    // conversion.
    int x, y, width, height;
    // Compared exactly with what TextOf returns. An empty string is therefore a demand too: a
    // value field or log pane must start out empty.
    const char* text;
    // Rows leave this out unless the control starts hidden, as the log pane 1010 does.
    bool visible = true;
};

// Transcribed from the window's design, not from the program's own table.
const std::vector<Expected> kLayout = {
    {-1, Kind::CentredGroup, 7, 7, 169, 45, ""},
    {1052, Kind::Entry, 15, 17, 18, 14, "117"},
    {1053, Kind::UpDown, 35, 17, 11, 14, ""},
    {1054, Kind::CentredValue, 15, 33, 18, 14, ""},
    {1051, Kind::Button, 51, 17, 56, 14, "Write Program"},
    {1050, Kind::Button, 51, 33, 56, 14, "Read Program"},
    {1048, Kind::Button, 110, 17, 60, 14, "Reset"},
    {1049, Kind::Button, 110, 33, 20, 14, "Clr B"},
    {1060, Kind::Button, 130, 33, 20, 14, "Clr D"},
    {1059, Kind::Button, 150, 33, 20, 14, "Clr F"},
    {-1, Kind::Group, 180, 7, 51, 45, ""},
    {-1, Kind::CentredLabel, 185, 17, 36, 14, "CRC errors"},
    {1063, Kind::CentredValue, 193, 33, 20, 14, "0"},
    {-1, Kind::Group, 235, 7, 173, 45, ""},
    {1006, Kind::PortList, 247, 17, 48, 14, ""},
    {1009, Kind::Check, 247, 36, 48, 10, "Show Log"},
    {1008, Kind::Button, 320, 17, 68, 30, "Start"},
    {-1, Kind::CentredGroup, 7, 54, 133, 305, ""},
    {-1, Kind::Label, 84, 63, 35, 14, "Ignition"},
    {1014, Kind::Picture, 126, 66, 15, 13, ""},
    {-1, Kind::Label, 74, 79, 45, 14, "Key Inserted"},
    {1015, Kind::Picture, 126, 82, 15, 13, ""},
    {-1, Kind::Label, 74, 95, 45, 14, "Factory Alarm"},
    {1016, Kind::Picture, 126, 98, 15, 13, ""},
    {-1, Kind::Label, 14, 111, 105, 14, "Car Closed Via Factory's Remote"},
    {1017, Kind::Picture, 126, 114, 15, 13, ""},
    {-1, Kind::Label, 14, 127, 105, 14, "Driver Door"},
    {1018, Kind::Picture, 126, 130, 15, 13, ""},
    {-1, Kind::Label, 14, 143, 105, 14, "Passenger Door And Rear Doors"},
    {1019, Kind::Picture, 126, 146, 15, 13, ""},
    {-1, Kind::Label, 14, 159, 105, 14, "Trunk Cover"},
    {1020, Kind::Picture, 126, 162, 15, 13, ""},
    {-1, Kind::Label, 14, 175, 105, 14, "Engine Cover"},
    {1025, Kind::Picture, 126, 178, 15, 13, ""},
    {-1, Kind::Label, 14, 191, 105, 14, "Hand Brake"},
    {1011, Kind::Picture, 126, 194, 15, 13, ""},
    {-1, Kind::Label, 14, 207, 105, 14, "Foot Brake"},
    {1012, Kind::Picture, 126, 210, 15, 13, ""},
    {-1, Kind::Label, 14, 223, 105, 14, "Engine Working"},
    {1013, Kind::Picture, 126, 225, 15, 13, ""},
    {-1, Kind::Label, 14, 239, 105, 14, "Factory Remote Lock"},
    {1026, Kind::Picture, 126, 242, 15, 13, ""},
    {-1, Kind::Label, 14, 255, 105, 14, "Factory Remote Unlock"},
    {1027, Kind::Picture, 126, 258, 15, 13, ""},
    {-1, Kind::Label, 14, 271, 105, 14, "Factory Remote Trunk Open"},
    {1028, Kind::Picture, 126, 274, 15, 13, ""},
    {-1, Kind::Label, 14, 287, 105, 14, "Rearm Signal"},
    {1029, Kind::Picture, 126, 290, 15, 13, ""},
    {-1, Kind::Label, 14, 303, 105, 14, "Can Module Go To Sleep"},
    {1030, Kind::Picture, 126, 306, 15, 13, ""},
    {1010, Kind::Log, 24, 72, 20, 28, "", false},
    {1086, Kind::Group, 143, 54, 265, 216, ""},
    {-1, Kind::Label, 185, 61, 53, 14, "Speed [km/h]"},
    {1001, Kind::Value, 243, 61, 78, 14, ""},
    {-1, Kind::Label, 171, 77, 67, 14, "Fuel Consumption [l]"},
    {1002, Kind::Value, 243, 77, 78, 14, ""},
    {1064, Kind::Label, 178, 93, 60, 14, "Fuel Level [%]"},
    {1003, Kind::Value, 243, 93, 78, 14, ""},
    {-1, Kind::Label, 178, 109, 60, 14, "Tacho [rpm/min]"},
    {1000, Kind::Value, 243, 109, 78, 14, ""},
    {-1, Kind::Label, 188, 125, 50, 14, "Life Time [h]"},
    {1004, Kind::Value, 243, 125, 78, 14, ""},
    {-1, Kind::Label, 178, 141, 60, 14, "Mileage [km]"},
    {1021, Kind::Value, 243, 141, 78, 14, ""},
    {-1, Kind::Label, 178, 157, 60, 14, "Temperature [C]"},
    {1022, Kind::Value, 243, 157, 78, 14, ""},
    {-1, Kind::Label, 175, 173, 63, 14, "Axle 1 Weight [kg]"},
    {1023, Kind::Value, 243, 173, 78, 14, ""},
    {-1, Kind::Label, 174, 189, 64, 14, "Axle 2 Weight [kg]"},
    {1031, Kind::Value, 243, 189, 78, 14, ""},
    {-1, Kind::Label, 176, 205, 62, 14, "Axle 3 Weight [kg]"},
    {1033, Kind::Value, 243, 205, 78, 14, ""},
    {-1, Kind::Label, 177, 221, 61, 14, "Axle 4 Weight [kg]"},
    {1035, Kind::Value, 243, 221, 78, 14, ""},
    {-1, Kind::Label, 178, 237, 60, 14, "Axle 5 Weight [kg]"},
    {1037, Kind::Value, 243, 237, 78, 14, ""},
    {1070, Kind::Label, 179, 253, 60, 14, "AdBlue Level [%]"},
    {1069, Kind::Value, 243, 253, 78, 14, ""},
    {1047, Kind::Picture, 323, 61, 15, 13, ""},
    {1039, Kind::Picture, 351, 61, 15, 13, ""},
    {1041, Kind::Picture, 379, 61, 15, 13, ""},
    {1043, Kind::Picture, 323, 87, 15, 13, ""},
    {1038, Kind::Picture, 351, 87, 15, 13, ""},
    {1036, Kind::Picture, 379, 87, 15, 13, ""},
    {1034, Kind::Picture, 323, 113, 15, 13, ""},
    {1044, Kind::Picture, 351, 113, 15, 13, ""},
    {1045, Kind::Picture, 379, 113, 15, 13, ""},
    {1046, Kind::Picture, 323, 139, 15, 13, ""},
    {1040, Kind::Picture, 351, 139, 15, 13, ""},
    {1032, Kind::Picture, 379, 139, 15, 13, ""},
    {1042, Kind::Picture, 323, 165, 15, 13, ""},
    {1055, Kind::Picture, 351, 165, 15, 13, ""},
    {1056, Kind::Picture, 379, 165, 15, 13, ""},
    {1057, Kind::Picture, 323, 191, 15, 13, ""},
    {1058, Kind::Picture, 351, 191, 15, 13, ""},
    {1077, Kind::Picture, 379, 191, 15, 13, ""},
    {1071, Kind::Picture, 323, 217, 15, 13, ""},
    {1072, Kind::Picture, 351, 217, 15, 13, ""},
    {1074, Kind::Picture, 323, 243, 15, 13, ""},
    {1075, Kind::Picture, 351, 243, 15, 13, ""},
    {1076, Kind::Picture, 379, 243, 15, 13, ""},
    {1083, Kind::Group, 143, 270, 265, 89, ""},
    {1079, Kind::Label, 156, 277, 82, 14, "Time of harvesting (h)"},
    {1061, Kind::Value, 243, 277, 78, 14, ""},
    {1080, Kind::Label, 153, 293, 85, 14, "Harvested area (ha)"},
    {1062, Kind::Value, 243, 293, 78, 14, ""},
    {1081, Kind::Label, 161, 309, 77, 14, "Efficiency (ha/h)"},
    {1065, Kind::Value, 243, 309, 78, 14, ""},
    {1082, Kind::Label, 147, 325, 95, 14, "The amount of grain mown (t)"},
    {1066, Kind::Value, 243, 325, 78, 14, ""},
    {1073, Kind::Label, 168, 341, 71, 14, "Grain moisture (%)"},
    {1078, Kind::Value, 243, 341, 78, 14, ""},
    {1084, Kind::Picture, 323, 277, 15, 13, ""},
    {1085, Kind::Picture, 351, 277, 15, 13, ""},
    {-1, Kind::CentredGroup, 7, 364, 401, 75, "UART RX Log"},
    {1005, Kind::Log, 13, 374, 389, 60, ""},
};

// Tries one Qt base class after another; a failed cast gives null and falls through to the next.
// The classes are not derived from one another, so the order of the tests does not affect the
// result.
QString TextOf(const QWidget* control) {
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    // The common base of push buttons and check boxes, so one branch serves both kinds.
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    // For a field the text is its content, so the table's "117" and "0" are starting values, not
    // captions.
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (auto* group = qobject_cast<const QGroupBox*>(control))
        return group->title();
    // For an editable list this is the text in its edit line, which has to be empty when there are
    // no ports.
    if (auto* list = qobject_cast<const QComboBox*>(control))
        return list->currentText();
    if (auto* pane = qobject_cast<const QPlainTextEdit*>(control))
        return pane->toPlainText();
    // A control of none of these classes yields an empty string, which matches the empty text in
    // its row.
    return {};
}

// Only the horizontal part of the alignment counts: AlignLeft | AlignVCenter is reduced to
// AlignLeft before the comparison. A control of another class gives false, not a crash.
bool FieldIs(const QWidget* control, bool readOnly, Qt::Alignment horizontal) {
    auto* field = qobject_cast<const ColorEdit*>(control);
    return field && field->isReadOnly() == readOnly &&
           (field->alignment() & Qt::AlignHorizontal_Mask) == horizontal;
}

// Unlike FieldIs and GroupIs, this compares the whole alignment, so a right-aligned label that has
// lost its vertical centring does not pass.
bool LabelIs(const QWidget* control, Qt::Alignment alignment) {
    auto* label = qobject_cast<const QLabel*>(control);
    return label && label->alignment() == alignment;
}

// A group title may also carry a vertical flag, which the mask removes before the comparison.
bool GroupIs(const QWidget* control, Qt::Alignment alignment) {
    auto* group = qobject_cast<const QGroupBox*>(control);
    return group && (group->alignment() & Qt::AlignHorizontal_Mask) == alignment;
}

// Serves two purposes: FindControl uses it to pick a control, and the layout test uses it to check
// one found by identifier. Kinds that share a class are told apart by alignment and the read-only
// flag, so a change to either in the window makes a control count as another kind.
bool HasKind(const QWidget* control, Kind kind) {
    switch (kind) {
        case Kind::Label:
            return LabelIs(control, Qt::AlignRight | Qt::AlignVCenter);
        case Kind::CentredLabel:
            return LabelIs(control, Qt::AlignCenter);
        case Kind::Picture:
            return qobject_cast<const PicturePlaceholder*>(control) != nullptr;
        case Kind::Value:
            return FieldIs(control, true, Qt::AlignLeft);
        case Kind::CentredValue:
            return FieldIs(control, true, Qt::AlignHCenter);
        case Kind::Entry:
            // Differs from CentredValue only in being writable.
            return FieldIs(control, false, Qt::AlignHCenter);
        case Kind::UpDown:
            return qobject_cast<const UpDownControl*>(control) != nullptr;
        case Kind::Button: {
            auto* button = qobject_cast<const QPushButton*>(control);
            // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would
            // then press one of them. Both properties must be off.
            return button && !button->autoDefault() && !button->isDefault();
        }
        case Kind::Check:
            return qobject_cast<const QCheckBox*>(control) != nullptr;
        case Kind::Group:
            return GroupIs(control, Qt::AlignLeft);
        case Kind::CentredGroup:
            return GroupIs(control, Qt::AlignHCenter);
        case Kind::PortList: {
            auto* list = qobject_cast<const PortListBox*>(control);
            return list && list->isEditable();
        }
        case Kind::Log: {
            auto* pane = qobject_cast<const LogView*>(control);
            // The pane has to stay editable; making it read-only would fail both log rows.
            return pane && !pane->isReadOnly();
        }
    }
    // Reached only by a value outside the enumerators. With no default case, compilers can warn
    // when a new kind is not handled.
    return false;
}

// Four horizontal units make one base width and eight vertical units one base height. Position and
// size are rounded separately, so the far edge can differ from a rounded sum: with a base height
// of 15, y 7 gives 13 and height 45 gives 84, ending at 97, while 52 units rounded at once give
// 98.
QRect ExpectedRect(const Expected& row, const DialogUnits& units) {
    return QRect(qRound(row.x * units.BaseWidth() / 4), qRound(row.y * units.BaseHeight() / 8.0),
                 qRound(row.width * units.BaseWidth() / 4),
                 qRound(row.height * units.BaseHeight() / 8.0));
}

// The control a row names: by identifier, or the one of its kind at its place.
QWidget* FindControl(const MonitorDialog& dialog, const Expected& row, const QRect& where) {
    // The rectangle is not used here, so a misplaced control is still found and then reported as a
    // geometry mismatch, not as missing.
    if (row.id != -1) {
        return dialog.Control(row.id);
    }
    // Direct children only, so widgets inside a control, such as the edit line of the port list,
    // are never candidates.
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // For a row without an identifier, a wrong place or kind means no match at all, so such an
        // error shows up as a missing control. The first match is taken.
        if (child->geometry() == where && HasKind(child, row.kind)) {
            return child;
        }
    }
    return nullptr;
}

class LayoutTest : public ::testing::Test {
  protected:
    // Built anew for every test, so a change made in one cannot reach the next.
    MonitorDialog dialog{test::NoPorts()};
};

TEST_F(LayoutTest, EveryControlHasItsIdentifierKindTextAndPlace) {
    for (const Expected& row : kLayout) {
        // Adds the row to any failure message in this pass; most captions have no identifier, so
        // text and position are what tell them apart.
        SCOPED_TRACE(testing::Message() << "control " << row.id << " \"" << row.text << "\" at "
                                        << row.x << "," << row.y);
        const QRect where = ExpectedRect(row, dialog.Units());
        QWidget* control = FindControl(dialog, row, where);
        // Ends the whole test at the first missing control, because the checks below dereference
        // the pointer.
        ASSERT_NE(control, nullptr);
        // A lookup by identifier might also reach a nested widget; the layout needs each control
        // directly on the dialog, since geometry is relative to the parent.
        EXPECT_EQ(control->parentWidget(), &dialog);
        EXPECT_TRUE(HasKind(control, row.kind));
        EXPECT_EQ(TextOf(control).toStdString(), row.text);
        EXPECT_EQ(control->geometry(), where);
        // The dialog is never shown, so isVisible would be false for every child. isHidden tells
        // whether the control itself would stay hidden once the window opens.
        EXPECT_EQ(!control->isHidden(), row.visible);
    }
    // The loop proves that every row has a control; the count catches the reverse, a control added
    // to the window without a row here.
    EXPECT_EQ(dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), kLayout.size());
}

TEST_F(LayoutTest, EveryCaptionFitsItsRectangle) {
    for (QLabel* label : dialog.findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        SCOPED_TRACE(label->text().toStdString());
        // Measured with the label's own font, as a single line. Both sides depend on the font, so
        // a caption may fit on one system and not on another.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
        EXPECT_LE(label->fontMetrics().height(), label->height());
    }
}

// A caption inside a group keeps the group's margin from its frame, at whatever size the
// dialog font comes out: its text (right-aligned) does not reach the frame's inner margin.
TEST_F(LayoutTest, CaptionsKeepClearOfTheirGroupsFrame) {
    const int margin = dialog.Units().ToPixelsX(4);
    const auto groups = dialog.findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly);
    for (QLabel* label : dialog.findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        SCOPED_TRACE(label->text().toStdString());
        const int textWidth = label->fontMetrics().horizontalAdvance(label->text());
        // QRect::right() is the last pixel inside, hence the + 1: a label at 100 with width 60
        // ends at 159, and a 40-pixel text starts at 160 - 40 = 120. Other labels are taken to
        // start at their left edge, which for a centred text that fits is never further right than
        // the text.
        const int textLeft = label->alignment() & Qt::AlignRight
                                 ? label->geometry().right() + 1 - textWidth
                                 : label->geometry().left();
        for (const QGroupBox* group : groups) {
            // Groups are siblings of the captions, not their parents, so membership is decided by
            // geometry. The centre is used because a label's rectangle may reach past the frame
            // while its text does not.
            if (group->geometry().contains(label->geometry().center())) {
                EXPECT_GE(textLeft, group->geometry().left() + margin);
            }
        }
    }
}

TEST_F(LayoutTest, WindowIsFixedSizeWithoutMinimiseOrMaximise) {
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    // The same conversion as in ExpectedRect, for the whole window: with base units of 8 by 16,
    // 415 by 446 units become 830 by 892 pixels.
    EXPECT_EQ(dialog.size(), QSize(qRound(415 * dialog.Units().BaseWidth() / 4),
                                   qRound(446 * dialog.Units().BaseHeight() / 8.0)));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(dialog.parentWidget(), nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Telvix Version 1.62"));
}

TEST_F(LayoutTest, StartsWithProgramEntryLimitedAndStartDisabledWithoutPorts) {
    auto* entry = qobject_cast<QLineEdit*>(dialog.Control(1052));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->maxLength(), 3);
    EXPECT_EQ(dialog.PortList().count(), 0);
    // With an empty port list there is nothing to open, so Start must not be clickable.
    EXPECT_FALSE(dialog.Control(1008)->isEnabled());
    EXPECT_TRUE(qobject_cast<QCheckBox*>(dialog.Control(1009))->isChecked());
    // The stored flag is checked beside the box, as the two are separate values that have to agree
    // from the start.
    EXPECT_EQ(dialog.ShowLog(), 1);
}

TEST(PortListBoxTest, KeepsCaseInsensitiveOrderAndSelectsNothingWhenAdding) {
    PortListBox list;
    // The names are chosen so that case matters: a case-sensitive sort would give TTYS0, ttyACM0,
    // ttyUSB1, ttyusb0 instead of the order expected below.
    for (const char* name : {"ttyUSB1", "ttyACM0", "TTYS0", "ttyusb0"}) {
        list.AddString(QString::fromLatin1(name));
    }
    QStringList order;
    for (int i = 0; i < list.count(); ++i) {
        order << list.itemText(i);
    }
    EXPECT_EQ(order, (QStringList{"ttyACM0", "TTYS0", "ttyusb0", "ttyUSB1"}));
    // A plain QComboBox makes the first item added to an empty list current; this list must leave
    // the choice to its caller.
    EXPECT_EQ(list.currentIndex(), -1);
}

}  // namespace
}  // namespace telvix::app
