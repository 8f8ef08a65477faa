#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

#include "replay/EventExport.h"

class QAction;

namespace telvix::app {

class MainWindow;
class SessionReplayFeature;

// File -> Export Events...: a session's events as CSV or JSON Lines, with their recorded UTC
// times, written by the same export as the command-line tool's. The session is the one open
// (the whole of it, or the part shown so far: up to the replay's position), else a file the
// operator chooses.
class EventExportAction : public QObject {
    Q_OBJECT

  public:
    EventExportAction(MainWindow& window, SessionReplayFeature& replay);

    QAction& Action() const { return *m_action; }

    // Writes the events of `session` up to `until` (a wall-clock time; all of them without it)
    // to `outPath`; false, told in a message box, when the session cannot be read or the file
    // written.
    bool Export(const QString& session, const QString& outPath, replay::ExportFormat format,
                std::optional<std::chrono::nanoseconds> until = std::nullopt);

  private:
    void Run();
    bool Fail(const QString& message);

    MainWindow& m_window;
    SessionReplayFeature& m_replay;
    QAction* m_action = nullptr;
};

// The format a file name asks for: JSON Lines for ".jsonl", CSV otherwise.
replay::ExportFormat ExportFormatFor(const QString& path);

}  // namespace telvix::app
