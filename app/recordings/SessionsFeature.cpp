/*
 * Builds the session parts over one window and ties them together by signals: finished recordings
 * and opened sessions go to the recent files, a chosen recent file goes to the replay, and an open
 * session blocks recording.
 */
#include "app/recordings/SessionsFeature.h"

#include <QAction>
#include <QMenu>

#include "app/shell/MainWindow.h"

namespace telvix::app {

SessionsFeature::SessionsFeature(MainWindow& window)
    : QObject(&window),
      m_record(window),
      m_replay(window),
      m_export(window, m_replay),
      m_recent(window.FileMenu(), this) {
    connect(&m_record, &SessionRecordFeature::RecordingFinished, &m_recent, &RecentSessions::Add);
    connect(&m_replay, &SessionReplayFeature::Opened, this, [this](const QString& path) {
        // Stopping reports the finished recording at once, so it joins the recent files before the
        // opened session does.
        m_record.Stop();
        m_record.RecordAction().setEnabled(false);
        m_recent.Add(path);
    });
    connect(&m_replay, &SessionReplayFeature::Closed, this,
            [this] { m_record.RecordAction().setEnabled(true); });
    connect(&m_recent, &RecentSessions::Chosen, &m_replay, &SessionReplayFeature::Open);
}

}  // namespace telvix::app
