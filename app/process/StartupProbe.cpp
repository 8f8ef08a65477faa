/*
 * Times start-up with one process-wide clock: the first call starts it, and an event filter on the
 * window reads it after the first paint, prints the time and closes the window. The clock has to
 * be started before that paint, and without the environment variable no filter is installed.
 */
#include "app/process/StartupProbe.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace telvix::app {
namespace {

QElapsedTimer& Clock() {
    static QElapsedTimer clock;
    return clock;
}

class FirstPaintWatcher : public QObject {
  public:
    explicit FirstPaintWatcher(QWidget& window) : QObject(&window), m_window(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_window && event->type() == QEvent::Paint && !m_seen) {
            // Set before the timer is queued, so that a second paint cannot queue a second report.
            m_seen = true;
            // Report once the paint has been delivered and flushed.
            QTimer::singleShot(0, &m_window, [this] {
                std::printf("first paint after %.1f ms\n",
                            static_cast<double>(Clock().nsecsElapsed()) / 1e6);
                std::fflush(stdout);
                m_window.close();
            });
        }
        return false;
    }

  private:
    QWidget& m_window;
    bool m_seen = false;
};

}  // namespace

void StartClock() {
    Clock().start();
}

void WatchFirstPaint(QWidget& window) {
    if (qEnvironmentVariableIsSet("TELVIX_FIRST_PAINT_PROBE")) {
        // The window is the watcher's parent and deletes it.
        window.installEventFilter(new FirstPaintWatcher(window));
    }
}

}  // namespace telvix::app
