#include "app/shell/WindowTitle.h"

#include <QEvent>
#include <QFileInfo>
#include <QWidget>

#include "app/controls/PortListBox.h"
#include "app/dialog/MonitorDialog.h"

namespace telvix::app {

WindowTitle::WindowTitle(QWidget& window, MonitorDialog& dialog)
    : QObject(&window), m_window(window), m_dialog(dialog), m_caption(dialog.windowTitle()) {
    // Every link locks the port list while it is in use, and frees it when it ends.
    m_dialog.PortList().installEventFilter(this);
    Refresh();
}

void WindowTitle::SetSession(const QString& path) {
    m_session = path.isEmpty() ? QString() : QFileInfo(path).fileName();
    Refresh();
}

void WindowTitle::Refresh() {
    const QString subject =
        m_session.isEmpty() ? QString::fromStdString(m_dialog.LinkInUse()) : m_session;
    m_window.setWindowTitle(ComposeWindowTitle(m_caption, subject));
}

// Told of every event of the port list: the dialog is asked for nothing unless the list was
// enabled or disabled.
bool WindowTitle::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::EnabledChange && watched == &m_dialog.PortList()) {
        Refresh();
    }
    return false;
}

QString ComposeWindowTitle(const QString& caption, const QString& subject) {
    return subject.isEmpty() ? caption : caption + QStringLiteral(" \u2014 ") + subject;
}

}  // namespace telvix::app
