#pragma once

#include <QObject>

class QMenu;

namespace telvix::app {

// Keeps a menu's entry in the menu bar visible only while the menu has actions, so that menus
// whose features add nothing do not show up empty.
class HideEmptyMenu : public QObject {
  public:
    explicit HideEmptyMenu(QMenu& menu);

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Update();

    QMenu& m_menu;
};

}  // namespace telvix::app
