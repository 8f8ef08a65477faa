#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace telvix::app {

class MonitorDialog;

// The window's title: the dialog area's caption, then what the window shows after a dash: the
// session file being replayed, else the remote vehicle or the port of the link in use
// ("Telvix Version 1.62 — /dev/ttyUSB0"). It follows the link as it starts, stops and comes
// back under another name; a replay is told with SetSession.
class WindowTitle : public QObject {
    Q_OBJECT

  public:
    // `dialog` must outlive this.
    WindowTitle(QWidget& window, MonitorDialog& dialog);

    // The session file being replayed; empty once none is.
    void SetSession(const QString& path);
    // Shows the link in use now.
    void Refresh();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget& m_window;
    MonitorDialog& m_dialog;
    QString m_caption;
    QString m_session;
};

// `caption`, and `subject` after a dash when there is one.
QString ComposeWindowTitle(const QString& caption, const QString& subject);

}  // namespace telvix::app
