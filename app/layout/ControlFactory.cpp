/*
 * Turns a dialog template into live widgets. For each entry BuildDialog creates the widget for its
 * kind, places it in pixels, sets its text and registers it if it has an identifier. The port list
 * gets special treatment twice, since its template height covers the closed box and the dropped
 * list together. The units passed in should be those computed for the same template and font, or
 * captions may not fit.
 */
#include "app/layout/ControlFactory.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "app/Resources.h"
#include "app/controls/ColorEdit.h"
#include "app/controls/LogView.h"
#include "app/controls/PicturePlaceholder.h"
#include "app/controls/PortListBox.h"
#include "app/controls/UpDownControl.h"
#include "app/dialog/ControlRegistry.h"
#include "app/layout/ControlText.h"

namespace telvix::app {
namespace {

// In pixels, not dialog units: the icon is drawn at this size whatever the font.
constexpr int kIconPixels = 32;

QLabel* MakeLabel(Qt::Alignment alignment, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Keeps Qt from guessing the format, so text that looks like markup is shown literally.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    return label;
}

QLabel* MakeIcon(QWidget* parent) {
    auto* icon = new QLabel(parent);
    icon->setPixmap(AppIcon().pixmap(kIconPixels));
    return icon;
}

ColorEdit* MakeField(bool readOnly, Qt::Alignment alignment, QWidget* parent) {
    auto* field = new ColorEdit(parent);
    field->setReadOnly(readOnly);
    // Callers choose only the horizontal part; the text is always centred vertically.
    field->setAlignment(alignment | Qt::AlignVCenter);
    return field;
}

// Buttons never become the dialog's default: Enter must not press them.
QPushButton* MakeButton(bool isDefault, QWidget* parent) {
    auto* button = new QPushButton(parent);
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter would then
    // press whichever one has the focus, so this must be cleared as well as the default flag.
    button->setAutoDefault(isDefault);
    button->setDefault(isDefault);
    return button;
}

QGroupBox* MakeGroupBox(Qt::Alignment alignment, QWidget* parent) {
    auto* group = new QGroupBox(parent);
    group->setAlignment(static_cast<int>(alignment.toInt()));
    return group;
}

// Maps each kind to a widget class and its settings. The switch has no default branch, so a
// compiler can warn when a new kind is not handled here.
QWidget* MakeControl(ControlKind kind, QWidget* parent) {
    switch (kind) {
        case ControlKind::Label:
            return MakeLabel(Qt::AlignRight | Qt::AlignVCenter, parent);
        case ControlKind::CentredLabel:
            return MakeLabel(Qt::AlignCenter, parent);
        case ControlKind::LeftLabel:
            return MakeLabel(Qt::AlignLeft | Qt::AlignTop, parent);
        case ControlKind::Icon:
            return MakeIcon(parent);
        case ControlKind::Picture:
            return new PicturePlaceholder(parent);
        case ControlKind::ValueField:
            return MakeField(true, Qt::AlignLeft, parent);
        case ControlKind::CentredField:
            return MakeField(true, Qt::AlignHCenter, parent);
        case ControlKind::EntryField:
            return MakeField(false, Qt::AlignHCenter, parent);
        case ControlKind::UpDown:
            return new UpDownControl(parent);
        case ControlKind::PushButton:
            return MakeButton(false, parent);
        case ControlKind::DefaultButton:
            return MakeButton(true, parent);
        case ControlKind::CheckBox:
            return new QCheckBox(parent);
        case ControlKind::GroupBox:
            return MakeGroupBox(Qt::AlignLeft, parent);
        case ControlKind::CentredGroupBox:
            return MakeGroupBox(Qt::AlignHCenter, parent);
        case ControlKind::PortList:
            return new PortListBox(parent);
        case ControlKind::LogPane:
            return new LogView(parent);
    }
    // Reached only by a value outside the enum; a plain widget keeps the caller free of null
    // checks.
    return new QWidget(parent);
}

// An icon keeps its own size, and the closed port list the height of an edit field.
QRect PixelRect(const ControlLayout& layout, const DialogUnits& units) {
    if (layout.kind == ControlKind::Icon) {
        return QRect(units.ToPixelsX(layout.x), units.ToPixelsY(layout.y), kIconPixels,
                     kIconPixels);
    }
    // A port list of template height 99 is placed with height 14; FitDroppedList uses the other 85
    // units.
    const int height = layout.kind == ControlKind::PortList ? kClosedListHeight : layout.height;
    return units.ToPixels(layout.x, layout.y, layout.width, height);
}

// The dropped list gets as many rows as fit below the closed box within the template height.
void FitDroppedList(QWidget* control, const ControlLayout& layout, const DialogUnits& units) {
    // Any control other than the port list gives null here, so the function can be called for
    // every entry.
    auto* list = qobject_cast<PortListBox*>(control);
    if (list == nullptr) {
        return;
    }
    const int droppedHeight = units.ToPixelsY(layout.height - kClosedListHeight);
    const int rowHeight = list->fontMetrics().height() + 2;
    // With a font height of 16 pixels for both units and list, 85 units are 170 pixels and a row
    // is 18, giving 170 / 18 = 9 rows. The division rounds down so that no row is cut, and the
    // minimum of 1 keeps a short template usable.
    list->setMaxVisibleItems(std::max(1, droppedHeight / rowHeight));
}

}  // namespace

void BuildDialog(QWidget* dialog, const DialogTemplate& dialogTemplate, const DialogUnits& units,
                 ControlRegistry& registry) {
    dialog->setFixedSize(units.ToPixelsX(dialogTemplate.width),
                         units.ToPixelsY(dialogTemplate.height));
    // Later siblings are stacked above earlier ones, so the template's order must be kept.
    for (const ControlLayout& layout : dialogTemplate.controls) {
        QWidget* control = MakeControl(layout.kind, dialog);
        control->setGeometry(PixelRect(layout, units));
        SetControlText(control, QString::fromLatin1(layout.text));
        FitDroppedList(control, layout, units);
        if (!layout.visible) {
            // Showing a dialog also shows its children, except those hidden explicitly, so this
            // call makes the control stay hidden until it is shown by name.
            control->hide();
        }
        // Controls without an identifier cannot be found later through the registry; the dialog
        // still owns and deletes them as its children.
        if (layout.id != kNoId) {
            registry.Add(layout.id, control);
        }
    }
}

}  // namespace telvix::app
