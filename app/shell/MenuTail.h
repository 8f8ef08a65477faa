#pragma once

#include <QList>
#include <QObject>

class QAction;
class QMenu;

namespace telvix::app {

// Entries that stay at the end of a menu, after a separator, whatever the features add to the
// menu later (File -> Quit, View -> Theme). The menu owns the separator.
class MenuTail : public QObject {
  public:
    MenuTail(QMenu& menu, const QList<QAction*>& entries);

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void MoveToEnd();

    QMenu& m_menu;
    // The separator first, then the entries.
    QList<QAction*> m_tail;
};

}  // namespace telvix::app
