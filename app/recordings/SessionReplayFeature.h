#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "app/recordings/ChunkPlayer.h"
#include "app/recordings/WindowReception.h"

class QAction;
class QLabel;
class QMenu;
class QWidget;

namespace telvix::app {

class MainWindow;
class ReplayBar;

// File -> Open Session... (also a file dropped onto the window): the session plays in
// the window as if live, its received chunks fed into the dialog area's reception on their
// recorded timing, with the replay bar below the menus. Meanwhile the link is stopped, the
// command buttons and their menu entries are disabled, the events carry the recorded times
// and the status bar tells the replay's state ("Replay: playing", "Replay: paused", "Replay: at
// the end") where it tells the link's otherwise. The window grows to make room for the bar when
// its screen allows. File -> Close Session, or Start, returns to the link.
class SessionReplayFeature : public QObject {
    Q_OBJECT

  public:
    // Asks for the file to open; empty when the operator cancelled.
    using PathChooser = std::function<QString(QWidget& parent)>;

    explicit SessionReplayFeature(MainWindow& window, PathChooser choosePath = AskForSession);
    ~SessionReplayFeature() override;

    // Opens and plays `path`; a file that cannot be read as a session is told in a message
    // box and changes nothing.
    bool Open(const QString& path);
    void Close();
    bool IsOpen() const { return m_open; }
    const QString& FilePath() const { return m_path; }

    ChunkPlayer& Player() { return m_player; }
    ReplayBar& Bar() const { return *m_bar; }
    QAction& OpenAction() const { return *m_openAction; }
    QAction& CloseAction() const { return *m_closeAction; }
    QLabel& ReplayLabel() const { return *m_label; }

    static QString AskForSession(QWidget& parent);

  signals:
    // A session was opened (its path) or closed.
    void Opened(const QString& path);
    void Closed();
    // The reception starts over at the session's beginning (an open or a seek).
    void Restarted();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void SetCommandsEnabled(bool enabled);

    MainWindow& m_window;
    PathChooser m_choosePath;
    WindowReception m_reception;
    ChunkPlayer m_player;
    ReplayBar* m_bar = nullptr;
    QLabel* m_label = nullptr;
    QAction* m_openAction = nullptr;
    QAction* m_closeAction = nullptr;
    QString m_path;
    bool m_open = false;
};

}  // namespace telvix::app
