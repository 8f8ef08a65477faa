#include "controls/PortListBox.h"

namespace telvix {

PortListBox::PortListBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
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

}  // namespace telvix
