/*
 * Makes one JSON line per event: the writer prints through m_out into m_buffer, and Take hands the
 * string over and empties it for the next event.
 */
#include "session/EventLines.h"

namespace telvix::session {

EventLines::EventLines() : m_out(&m_buffer), m_json(m_out, encode::EventTimeStamp::Utc) {}

std::string EventLines::CrcError(const core::CrcErrorEvent& event) {
    m_json.OnCrcError(event);
    return Take();
}

std::string EventLines::Reply(const core::ReplyEvent& event) {
    m_json.OnReply(event);
    return Take();
}

// Drops one trailing newline, if there is one. Copying rather than moving the line out leaves its
// storage for the next.
std::string EventLines::Take() {
    std::string& line = m_buffer.line;
    const std::size_t size = !line.empty() && line.back() == '\n' ? line.size() - 1 : line.size();
    std::string taken(line, 0, size);
    line.clear();
    return taken;
}

// Returning eof would signal failure to the stream, so not_eof replaces it.
EventLines::LineBuffer::int_type EventLines::LineBuffer::overflow(int_type c) {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        line.push_back(traits_type::to_char_type(c));
    }
    return traits_type::not_eof(c);
}

std::streamsize EventLines::LineBuffer::xsputn(const char* text, std::streamsize count) {
    line.append(text, static_cast<std::size_t>(count));
    return count;
}

}  // namespace telvix::session
