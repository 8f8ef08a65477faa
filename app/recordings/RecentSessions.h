#pragma once

#include <QObject>
#include <QSettings>
#include <QStringList>
#include <functional>

class QMenu;

namespace telvix::app {

// The session files used last, newest first, at most kMaxEntries, kept in the settings file
// (sessions/recent). Files no longer there are dropped whenever the list is read.
class RecentSessions : public QObject {
    Q_OBJECT

  public:
    static constexpr int kMaxEntries = 8;

    // A "Recent Sessions" submenu at the end of `fileMenu`, rebuilt each time it opens; its
    // entries emit Chosen.
    RecentSessions(QMenu& fileMenu, QObject* parent = nullptr);

    // `path` becomes the newest entry.
    void Add(const QString& path);
    // The entries of files still there, newest first (and the settings tidied up).
    QStringList Files() const;
    QMenu& Menu() const { return *m_menu; }

  signals:
    void Chosen(const QString& path);

  private:
    void Rebuild();

    QMenu* m_menu = nullptr;
};

// `list` with `path` in front, once, cut to `limit` entries.
QStringList WithNewest(QStringList list, const QString& path, int limit);

}  // namespace telvix::app
