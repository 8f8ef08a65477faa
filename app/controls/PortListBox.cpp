#include "app/controls/PortListBox.h"

#include <QAbstractItemView>
#include <QLineEdit>

namespace telvix::app {

PortListBox::PortListBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    view()->setTextElideMode(Qt::ElideLeft);
    connect(this, &QComboBox::currentIndexChanged, this, [this] { ShowEnd(); });
}

// Adding an entry must not select it nor disturb what the operator typed; QComboBox would
// select the first entry added to an empty list.
int PortListBox::AddString(const QString& text) {
    int index = 0;
    while (index < count() && QString::compare(itemText(index), text, Qt::CaseInsensitive) <= 0) {
        ++index;
    }
    const bool nothingSelected = currentIndex() < 0;
    const QString typed = currentText();
    insertItem(index, text);
    if (nothingSelected) {
        setCurrentIndex(-1);
        setEditText(typed);
    }
    return index;
}

void PortListBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    ShowEnd();
}

void PortListBox::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    ShowEnd();
}

// The edit field scrolls to keep its cursor in view: with the cursor at the end, a path too
// long for the box loses its beginning, not its device name.
void PortListBox::ShowEnd() {
    if (QLineEdit* edit = lineEdit(); edit != nullptr && !edit->hasFocus()) {
        edit->setCursorPosition(static_cast<int>(edit->text().size()));
    }
}

}  // namespace telvix::app
