#include "encode/JsonEventWriter.h"

#include <nlohmann/json.hpp>

#include "core/protocol/CommandReply.h"
#include "encode/JsonState.h"
#include "encode/JsonText.h"
#include "encode/UtcTime.h"

namespace telvix::encode {

namespace {

void WriteLine(std::ostream& out, const nlohmann::ordered_json& event) {
    out << event.dump() << '\n';
}

}  // namespace

JsonEventWriter::JsonEventWriter(std::ostream& out, EventTimeStamp stamp)
    : m_out(out), m_stamp(stamp) {}

nlohmann::ordered_json JsonEventWriter::NewLine(core::EventTime time) const {
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    if (m_stamp == EventTimeStamp::Utc) {
        line["time"] = FormatUtcMillis(time);
    }
    return line;
}

// The most frequent line, written as text straight away: the same bytes as the document the
// other events build, at a small part of its cost.
void JsonEventWriter::OnFrame(const core::FrameEvent& event) {
    m_line.clear();
    JsonText json(m_line);
    BeginFrameLine(json, m_stamp == EventTimeStamp::Utc ? &m_frameTime.Of(event.time) : nullptr,
                   event.text);
    json.Key("state");
    m_state.Write(json, event.state);
    json.EndObject();
    m_line += '\n';
    m_out.write(m_line.data(), static_cast<std::streamsize>(m_line.size()));
}

void JsonEventWriter::OnCrcError(const core::CrcErrorEvent& event) {
    nlohmann::ordered_json line = NewLine(event.time);
    line["event"] = "crc_error";
    line["crc_errors"] = event.crcErrors;
    WriteLine(m_out, line);
}

void JsonEventWriter::OnReply(const core::ReplyEvent& event) {
    nlohmann::ordered_json line = NewLine(event.time);
    line["event"] = "reply";
    line["log"] = core::ReplyLogText(event.reply);
    line["program_readback"] = Latin1ToUtf8(event.state.programReadback.View());
    WriteLine(m_out, line);
}

// A link event's time is not on the clock of the events it stands between (a session's chunk
// times), so a stamping writer gives it the wall clock's time as it is written.
void JsonEventWriter::OnLinkEvent(const core::LinkEvent& event) {
    nlohmann::ordered_json line = NewLine(WallClockNow());
    line["event"] = "link";
    line["state"] = core::LinkConditionName(event.condition);
    line["port"] = event.port;
    line["detail"] = event.detail;
    // Paths and device names are the system's bytes, normally UTF-8; any that are not must not
    // cost the event.
    m_out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

}  // namespace telvix::encode
