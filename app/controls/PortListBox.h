#pragma once

#include <QComboBox>

namespace telvix {

// The port list: an editable drop-down whose entries stay in case-insensitive text order as
// they are added. Typed text stays in the edit field and is never added to the list.
class PortListBox : public QComboBox {
    Q_OBJECT

  public:
    explicit PortListBox(QWidget* parent = nullptr);

    // Inserts in sorted position and returns the entry's index.
    int AddString(const QString& text);
};

}  // namespace telvix
