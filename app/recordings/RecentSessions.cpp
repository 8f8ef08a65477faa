/*
 * Keeps the recent session list in the settings and mirrors it in a submenu. The settings hold the
 * only copy: adding a file reads the list, puts the file in front and stores it, and the menu is
 * rebuilt from what is stored. Reading also writes when it drops missing files or duplicates.
 */
#include "app/recordings/RecentSessions.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include "app/shell/AppSettings.h"

namespace telvix::app {

namespace {

constexpr const char* kKey = "sessions/recent";

}  // namespace

// With a limit of 3, adding b to [a, b, c] gives [b, a, c]; adding d to that gives [d, b, a].
QStringList WithNewest(QStringList list, const QString& path, int limit) {
    list.removeAll(path);
    list.prepend(path);
    while (list.size() > limit) {
        list.removeLast();
    }
    return list;
}

RecentSessions::RecentSessions(QMenu& fileMenu, QObject* parent) : QObject(parent) {
    m_menu = fileMenu.addMenu(QStringLiteral("Recent &Sessions"));
    connect(m_menu, &QMenu::aboutToShow, this, &RecentSessions::Rebuild);
    Rebuild();
}

void RecentSessions::Add(const QString& path) {
    // Entries are compared as text, and a relative path would depend on the directory of a later
    // run.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    AppSettingsFile().setValue(kKey, WithNewest(Files(), absolute, kMaxEntries));
    Rebuild();
}

QStringList RecentSessions::Files() const {
    QSettings settings = AppSettingsFile();
    const QStringList stored = settings.value(kKey).toStringList();
    QStringList present;
    for (const QString& path : stored) {
        if (QFileInfo::exists(path) && !present.contains(path)) {
            present.append(path);
        }
    }
    if (present != stored) {
        settings.setValue(kKey, present);
    }
    return present;
}

void RecentSessions::Rebuild() {
    m_menu->clear();
    const QStringList files = Files();
    for (int index = 0; index < files.size(); ++index) {
        const QString& path = files[index];
        // "&1 drive.telvix": a mnemonic per entry; the full path in the status tip.
        QAction* entry = m_menu->addAction(
            QStringLiteral("&%1 %2").arg(index + 1).arg(QFileInfo(path).fileName()));
        entry->setStatusTip(path);
        entry->setToolTip(path);
        connect(entry, &QAction::triggered, this, [this, path] { emit Chosen(path); });
    }
    // A disabled submenu cannot be opened to rebuild itself, so the rebuild in Add is what enables
    // it again.
    m_menu->setEnabled(!files.isEmpty());
}

}  // namespace telvix::app
