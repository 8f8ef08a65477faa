/*
 * Passes decoder events on to the sink, stamped with the chunk clock's current session time and
 * the event's own wall time. Frames go unformatted; other events are turned into JSON here.
 */
#include "session/SessionEventLog.h"

namespace telvix::session {

SessionEventLog::SessionEventLog(SessionEventSink& sink, const ChunkClock& clock)
    : m_sink(sink), m_clock(clock) {}

void SessionEventLog::OnFrame(const core::FrameEvent& event) {
    m_sink.AddFrame(m_clock.Mono(), event);
}

void SessionEventLog::OnCrcError(const core::CrcErrorEvent& event) {
    m_sink.AddEvent(m_clock.Mono(), event.time, "crc_error", m_lines.CrcError(event));
}

void SessionEventLog::OnReply(const core::ReplyEvent& event) {
    m_sink.AddEvent(m_clock.Mono(), event.time, "reply", m_lines.Reply(event));
}

}  // namespace telvix::session
