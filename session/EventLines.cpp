#include "EventLines.h"

namespace telvix::session {

EventLines::EventLines() : m_json(m_line, EventTimeStamp::Utc) {}

std::string EventLines::Frame(const FrameEvent& event) {
    m_json.OnFrame(event);
    return Take();
}

std::string EventLines::CrcError(const CrcErrorEvent& event) {
    m_json.OnCrcError(event);
    return Take();
}

std::string EventLines::Reply(const ReplyEvent& event) {
    m_json.OnReply(event);
    return Take();
}

std::string EventLines::Take() {
    std::string line = m_line.str();
    if (!line.empty() && line.back() == '\n') {
        line.pop_back();
    }
    m_line.str({});
    return line;
}

}  // namespace telvix::session
