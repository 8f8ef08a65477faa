#include "app/shell/MenuTail.h"

#include <QAction>
#include <QActionEvent>
#include <QMenu>

namespace telvix::app {

MenuTail::MenuTail(QMenu& menu, const QList<QAction*>& entries) : QObject(&menu), m_menu(menu) {
    m_tail.append(menu.addSeparator());
    m_tail.append(entries);
    menu.addActions(entries);
    menu.installEventFilter(this);
}

// The menu's action list already holds the added entry when the event arrives.
bool MenuTail::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_menu && event->type() == QEvent::ActionAdded &&
        !m_tail.contains(static_cast<QActionEvent*>(event)->action())) {
        MoveToEnd();
    }
    return false;
}

// Only a whole tail is moved: while entries are taken out and put back (as a test of the menu
// bar does), the tail may be missing for a moment.
void MenuTail::MoveToEnd() {
    const QList<QAction*> actions = m_menu.actions();
    for (QAction* entry : m_tail) {
        if (!actions.contains(entry)) {
            return;
        }
    }
    if (actions.mid(actions.size() - m_tail.size()) == m_tail) {
        return;
    }
    for (QAction* entry : m_tail) {
        m_menu.removeAction(entry);
        m_menu.addAction(entry);
    }
}

}  // namespace telvix::app
