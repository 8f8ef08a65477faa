/*
 * Feeds a session file from a running window. Start opens the file, then hooks up the link's raw
 * chunks, the counter's forwarded events and a repeating commit timer; Stop unhooks them in turn
 * and closes the file. Summary reads the file back from disk, so it belongs after Stop.
 */
#include "bench/WindowRecording.h"

#include <QTimerEvent>

#include "session/SessionFormat.h"

namespace telvix::bench {

WindowRecording::WindowRecording(WindowRig& rig, std::string path)
    : m_rig(rig),
      m_path(std::move(path)),
      m_events(m_recording.EventLog(), m_recording.EventClock()) {}

// The file goes anyway: whether it was finished matters only to a run that asked Stop.
WindowRecording::~WindowRecording() {
    static_cast<void>(Stop());
    session::RemoveSessionFile(m_path);
}

core::Outcome WindowRecording::Start() {
    app::SerialLink& link = m_rig.Dialog().Link();
    const core::Outcome started =
        m_recording.Start(m_path, {}, 0, link.Clock().Now(), session::ExistingFile::Replace);
    // Nothing is attached yet, so a failed start leaves m_commitTimer at 0 and Stop has nothing to
    // detach.
    if (!started) {
        return started;
    }
    m_received = connect(
        &link, &app::SerialLink::ChunkReceived, this,
        [this](std::span<const std::uint8_t> bytes, std::chrono::nanoseconds at) {
            m_recording.OnReceived(bytes, at);
        },
        Qt::DirectConnection);
    // The direct connection runs in the emitting thread before the emit returns, while the
    // borrowed span is still valid.
    m_rig.Forward(&m_events);
    m_commitTimer =
        startTimer(std::chrono::duration_cast<std::chrono::milliseconds>(session::kCommitPeriod));
    return core::Outcome::Ok();
}

core::Outcome WindowRecording::Stop() {
    // The timer id doubles as the attached flag, so the destructor's second Stop skips this.
    if (m_commitTimer != 0) {
        killTimer(m_commitTimer);
        m_commitTimer = 0;
        disconnect(m_received);
        m_rig.Forward(nullptr);
    }
    core::Outcome closed = m_recording.Close();
    // A failed commit came first, so its reason outranks Close's.
    return m_failure ? closed : m_failure;
}

void WindowRecording::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_commitTimer && m_failure) {
        m_failure = m_recording.Commit();
    }
}

std::optional<session::SessionSummary> WindowRecording::Summary() const {
    session::SessionReader reader;
    if (!reader.Open(m_path)) {
        return std::nullopt;
    }
    return reader.Summary();
}

}  // namespace telvix::bench
