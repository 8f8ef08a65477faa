#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

#include "app/recordings/WallStampedListener.h"
#include "session/SessionRecording.h"

class QAction;
class QLabel;
class QWidget;

namespace telvix::app {

class MainWindow;

// File -> Record Session...: records every chunk the window's link receives and sends, and
// the events decoded from them, into a session file. The status bar shows the file, its size
// and the recording time while it runs. A failure to write (a full disk, the file's size
// limit) stops the recording with a message in the status bar; the window keeps monitoring.
// The file is bounded by the setting sessions/max_size_mb (0: unbounded).
class SessionRecordFeature : public QObject {
    Q_OBJECT

  public:
    // Asks for the file to record to; empty when the operator cancelled.
    using PathChooser = std::function<QString(QWidget& parent)>;

    explicit SessionRecordFeature(MainWindow& window, PathChooser choosePath = AskForSessionPath);
    ~SessionRecordFeature() override;

    QAction& RecordAction() const { return *m_record; }
    // Starts recording to `path` (".telvix" added when it has no such ending); false, told in
    // the status bar, when the file cannot be created.
    bool Start(const QString& path);
    // Finishes the file.
    void Stop();
    bool IsRecording() const { return m_recording != nullptr; }
    // What the status bar's recording label shows; empty when not recording.
    QString StatusText() const;
    // The recording's file, last or current.
    const QString& FilePath() const { return m_path; }

    // A save dialog for a ".telvix" file.
    static QString AskForSessionPath(QWidget& parent);

  signals:
    // A recording has been finished, or stopped by a failure; the file is readable.
    void RecordingFinished(const QString& path);

  private:
    void OnToggled(bool checked);
    void OnCommitTick();
    void Detach();
    void ShowStatus();

    MainWindow& m_window;
    PathChooser m_choosePath;
    QAction* m_record = nullptr;
    QLabel* m_label = nullptr;
    QTimer m_commit;
    QString m_path;
    std::unique_ptr<session::SessionRecording> m_recording;
    // The link's chunks reaching the recording; other consumers of them stay connected.
    QMetaObject::Connection m_received;
    std::unique_ptr<WallStampedListener> m_events;
    std::chrono::steady_clock::time_point m_startedAt;
};

// The setting sessions/max_size_mb as bytes (0: unbounded).
std::uint64_t SessionMaxSizeFromSettings();

}  // namespace telvix::app
