#pragma once

#include <QObject>
#include <memory>
#include <optional>
#include <string>

#include "app/recordings/WallStampedListener.h"
#include "bench/WindowRig.h"
#include "core/result/Outcome.h"
#include "session/SessionReader.h"
#include "session/SessionRecording.h"

namespace telvix::bench {

// A session recorded from the rig's window as its File menu records one: every chunk the link
// receives, handed over before it is decoded, the events stamped with their chunk's wall-clock
// time, and a commit every period on the window's thread. The file is removed at the end.
class WindowRecording : public QObject {
  public:
    WindowRecording(WindowRig& rig, std::string path);
    ~WindowRecording() override;
    WindowRecording(const WindowRecording&) = delete;
    WindowRecording& operator=(const WindowRecording&) = delete;

    core::Outcome Start();
    // Detaches and finishes the file; the reason when writing failed.
    core::Outcome Stop();
    // What the finished file holds; nothing when it cannot be read.
    std::optional<session::SessionSummary> Summary() const;

  protected:
    void timerEvent(QTimerEvent* event) override;

  private:
    WindowRig& m_rig;
    std::string m_path;
    session::SessionRecording m_recording;
    app::WallStampedListener m_events;
    QMetaObject::Connection m_received;
    int m_commitTimer = 0;
    // The first commit's failure, told again by Stop.
    core::Outcome m_failure;
};

}  // namespace telvix::bench
