#include "SessionEventLog.h"

namespace telvix::session {

SessionEventLog::SessionEventLog(SessionEventSink& sink, const ChunkClock& clock)
    : m_sink(sink), m_clock(clock), m_json(m_line, EventTimeStamp::Utc) {}

void SessionEventLog::OnFrame(const FrameEvent& event) {
    m_json.OnFrame(event);
    Store("frame", event.time);
}

void SessionEventLog::OnCrcError(const CrcErrorEvent& event) {
    m_json.OnCrcError(event);
    Store("crc_error", event.time);
}

void SessionEventLog::OnReply(const ReplyEvent& event) {
    m_json.OnReply(event);
    Store("reply", event.time);
}

void SessionEventLog::Store(const char* kind, EventTime time) {
    std::string line = m_line.str();
    if (!line.empty() && line.back() == '\n') {
        line.pop_back();
    }
    m_line.str({});
    m_sink.AddEvent(m_clock.Mono(), time, kind, std::move(line));
}

}  // namespace telvix::session
