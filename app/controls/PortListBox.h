#pragma once

#include <QComboBox>

namespace telvix::app {

// The port list: an editable drop-down whose entries stay in case-insensitive text order as
// they are added. Typed text stays in the edit field; adding an entry does not disturb it.
// Long device paths show their end, the part that tells them apart, both in the box and in the
// dropped list.
class PortListBox : public QComboBox {
    Q_OBJECT

  public:
    explicit PortListBox(QWidget* parent = nullptr);

    // Inserts in sorted position and returns the entry's index.
    int AddString(const QString& text);

  protected:
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void ShowEnd();
};

}  // namespace telvix::app
