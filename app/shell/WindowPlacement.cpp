/*
 * Restores the window's geometry on construction, then watches the window's events to do the rest.
 * The first show fits the frame to the screen, once immediately and once from the event loop; each
 * close event stores the geometry again.
 */
#include "app/shell/WindowPlacement.h"

#include <QEvent>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QWidget>

namespace telvix::app {

WindowPlacement::WindowPlacement(QWidget& window, QSettings& settings, SizeFit fit)
    : m_window(window), m_settings(settings), m_fit(std::move(fit)) {
    const QByteArray stored = m_settings.value(QString::fromLatin1(kGeometryKey)).toByteArray();
    if (!stored.isEmpty()) {
        m_window.restoreGeometry(stored);
    }
    m_window.installEventFilter(this);
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window) {
        // Only the first show fits the window; hiding and showing it later leaves it where the
        // user put it.
        if (event->type() == QEvent::Show && !m_fitted) {
            m_fitted = true;
            FitFrameToScreen();
            // The window manager adds its frame only once the window is mapped: look again.
            QTimer::singleShot(0, this, &WindowPlacement::FitFrameToScreen);
        } else if (event->type() == QEvent::Close) {
            m_settings.setValue(QString::fromLatin1(kGeometryKey), m_window.saveGeometry());
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowPlacement::FitFrameToScreen() {
    const QScreen* screen = m_window.screen();
    if (screen == nullptr || m_window.isMaximized() || m_window.isFullScreen()) {
        return;
    }
    const QRect available = screen->availableGeometry();
    const QRect frame = m_window.frameGeometry();
    if (available.contains(frame)) {
        return;
    }
    // What the frame adds around the window: a frame of 1290x760 around a window of 1280x720 gives
    // 10x40, so a screen area of 1280x720 leaves room for 1270x680.
    const QSize decoration = frame.size() - m_window.size();
    const QSize room = available.size() - decoration;
    const QSize fitted = m_fit ? m_fit(m_window.size(), room) : m_window.size().boundedTo(room);
    m_window.resize(fitted);
    QRect placed(frame.topLeft(), fitted + decoration);
    // Right and bottom are pulled in first, left and top last, so a frame still larger than the
    // area keeps its title bar and left edge on screen.
    placed.moveRight(std::min(placed.right(), available.right()));
    placed.moveBottom(std::min(placed.bottom(), available.bottom()));
    placed.moveLeft(std::max(placed.left(), available.left()));
    placed.moveTop(std::max(placed.top(), available.top()));
    m_window.move(placed.topLeft());
}

}  // namespace telvix::app
