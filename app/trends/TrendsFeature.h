#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "app/trends/TrendsWindow.h"
#include "trend/TrendHistory.h"
#include "trend/TrendRecorder.h"

class QAction;

namespace telvix::app {

class MainWindow;

// Trends in the application window: records the numeric values since Start from the window's
// events, and opens the Trends window from View -> Trends (Ctrl+T). The open window is brought
// up to date a few times a second while new samples come, not once per frame.
class TrendsFeature : public QObject {
    Q_OBJECT

  public:
    explicit TrendsFeature(MainWindow& window, trend::TrendLimits limits = {});
    ~TrendsFeature() override;

    const trend::TrendHistory& History() const { return m_history; }
    // Takes events from elsewhere too, such as a recording played into the history.
    trend::TrendRecorder& Recorder() { return m_recorder; }
    QAction& OpenAction() const { return *m_open; }
    // The Trends window once opened, else none.
    TrendsWindow* Window() const { return m_trends; }
    // Opens the window (or raises it).
    void Open();
    // Brings an open window up to date now instead of at the next refresh tick.
    void RefreshNow();

  private:
    void NoteStartPressed();
    void OnStartStopClicked();

    MainWindow& m_window;
    trend::TrendHistory m_history;
    trend::TrendRecorder m_recorder;
    QAction* m_open = nullptr;
    QPointer<TrendsWindow> m_trends;
    QTimer m_refresh;
    std::size_t m_seenFrames = 0;
    std::size_t m_seenMinutes = 0;
    bool m_runningAtPress = false;
};

}  // namespace telvix::app
