#include "JsonEventWriter.h"

#include <nlohmann/json.hpp>

#include "JsonState.h"
#include "UtcTime.h"
#include "protocol/CommandReply.h"

namespace telvix {

namespace {

void WriteLine(std::ostream& out, const nlohmann::ordered_json& event) {
    out << event.dump() << '\n';
}

}  // namespace

JsonEventWriter::JsonEventWriter(std::ostream& out, EventTimeStamp stamp)
    : m_out(out), m_stamp(stamp) {}

nlohmann::ordered_json JsonEventWriter::NewLine(EventTime time) const {
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    if (m_stamp == EventTimeStamp::Utc) {
        line["time"] = FormatUtcMillis(time);
    }
    return line;
}

void JsonEventWriter::OnFrame(const FrameEvent& event) {
    nlohmann::ordered_json line = NewLine(event.time);
    line["event"] = "frame";
    line["text"] = Latin1ToUtf8(event.text);
    line["state"] = StateJson(event.state);
    WriteLine(m_out, line);
}

void JsonEventWriter::OnCrcError(const CrcErrorEvent& event) {
    nlohmann::ordered_json line = NewLine(event.time);
    line["event"] = "crc_error";
    line["crc_errors"] = event.crcErrors;
    WriteLine(m_out, line);
}

void JsonEventWriter::OnReply(const ReplyEvent& event) {
    nlohmann::ordered_json line = NewLine(event.time);
    line["event"] = "reply";
    line["log"] = ReplyLogText(event.reply);
    line["program_readback"] = Latin1ToUtf8(event.state.programReadback.View());
    WriteLine(m_out, line);
}

// A link event's time is not on the clock of the events it stands between (a session's chunk
// times), so a stamping writer gives it the wall clock's time as it is written.
void JsonEventWriter::OnLinkEvent(const LinkEvent& event) {
    nlohmann::ordered_json line = NewLine(WallClockNow());
    line["event"] = "link";
    line["state"] = LinkConditionName(event.condition);
    line["port"] = event.port;
    line["detail"] = event.detail;
    // Paths and device names are the system's bytes, normally UTF-8; any that are not must not
    // cost the event.
    m_out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

}  // namespace telvix
