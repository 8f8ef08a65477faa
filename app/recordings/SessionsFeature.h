#pragma once

#include <QObject>

#include "app/recordings/EventExportAction.h"
#include "app/recordings/RecentSessions.h"
#include "app/recordings/SessionRecordFeature.h"
#include "app/recordings/SessionReplayFeature.h"

namespace telvix::app {

class MainWindow;

// Sessions in the window's File menu: recording, opening and replaying, and the files used
// last. A session file recorded or opened joins the recent files; opening one ends a
// recording (the link it records is stopped), and nothing is recorded while one is open.
class SessionsFeature : public QObject {
    Q_OBJECT

  public:
    explicit SessionsFeature(MainWindow& window);

    SessionRecordFeature& Recording() { return m_record; }
    SessionReplayFeature& Replay() { return m_replay; }
    RecentSessions& Recent() { return m_recent; }
    EventExportAction& Export() { return m_export; }

  private:
    SessionRecordFeature m_record;
    SessionReplayFeature m_replay;
    EventExportAction m_export;
    RecentSessions m_recent;
};

}  // namespace telvix::app
