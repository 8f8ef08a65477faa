#include "app/shell/HideEmptyMenu.h"

#include <QAction>
#include <QEvent>
#include <QMenu>

namespace telvix::app {

HideEmptyMenu::HideEmptyMenu(QMenu& menu) : QObject(&menu), m_menu(menu) {
    menu.installEventFilter(this);
    Update();
}

bool HideEmptyMenu::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_menu &&
        (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved)) {
        // The menu's action list already holds the change when the event arrives.
        Update();
    }
    return false;
}

void HideEmptyMenu::Update() {
    m_menu.menuAction()->setVisible(!m_menu.isEmpty());
}

}  // namespace telvix::app
