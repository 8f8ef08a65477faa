#include "bench/WindowRecording.h"

#include <QTimerEvent>

#include "session/SessionFormat.h"

namespace telvix::bench {

WindowRecording::WindowRecording(WindowRig& rig, std::string path)
    : m_rig(rig),
      m_path(std::move(path)),
      m_events(m_recording.EventLog(), m_recording.EventClock()) {}

WindowRecording::~WindowRecording() {
    Stop();
    session::RemoveSessionFile(m_path);
}

bool WindowRecording::Start() {
    app::SerialLink& link = m_rig.Dialog().Link();
    if (!m_recording.Start(m_path, {}, 0, link.Clock().Now(), session::ExistingFile::Replace)) {
        return false;
    }
    m_received = connect(
        &link, &SerialLink::ChunkReceived, this,
        [this](std::span<const std::uint8_t> bytes, std::chrono::nanoseconds at) {
            m_recording.OnReceived(bytes, at);
        },
        Qt::DirectConnection);
    m_rig.Forward(&m_events);
    m_commitTimer =
        startTimer(std::chrono::duration_cast<std::chrono::milliseconds>(session::kCommitPeriod));
    return true;
}

bool WindowRecording::Stop() {
    if (m_commitTimer != 0) {
        killTimer(m_commitTimer);
        m_commitTimer = 0;
        disconnect(m_received);
        m_rig.Forward(nullptr);
    }
    return m_recording.Close() && !m_failed;
}

void WindowRecording::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_commitTimer && !m_recording.Commit()) {
        m_failed = true;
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
