/*
 * Turns each reception event into a JSON object on a line of its own. Display and monitor are read
 * during the call, so both must already reflect the event and must outlive the writer.
 */
#include "JsonEventWriter.h"

#include <nlohmann/json.hpp>

#include "JsonState.h"
#include "display/ControlIds.h"

namespace telvix::cli {

namespace {

void WriteLine(std::ostream& out, const nlohmann::ordered_json& event) {
    // Without an indent, dump() escapes line breaks inside strings and adds none, which keeps one
    // event on one line. It throws on invalid UTF-8, hence the conversion of received text
    // beforehand.
    out << event.dump() << '\n';
}

}  // namespace

JsonEventWriter::JsonEventWriter(std::ostream& out, const MemoryDisplay& display,
                                 const TelemetryMonitor& monitor)
    : m_out(out), m_display(display), m_monitor(monitor) {}

void JsonEventWriter::OnFrameAccepted(std::string_view frameText) {
    nlohmann::ordered_json event;
    event["event"] = "frame";
    event["text"] = Latin1ToUtf8(frameText);
    event["state"] = StateJson(m_display, m_monitor);
    WriteLine(m_out, event);
}

void JsonEventWriter::OnFrameRejected() {
    nlohmann::ordered_json event;
    event["event"] = "crc_error";
    event["crc_errors"] = m_monitor.CrcErrors();
    WriteLine(m_out, event);
}

void JsonEventWriter::OnReply(std::string_view logText) {
    nlohmann::ordered_json event;
    event["event"] = "reply";
    event["log"] = Latin1ToUtf8(logText);
    event["program_readback"] = Latin1ToUtf8(m_display.Text(ids::kProgramReadback));
    WriteLine(m_out, event);
}

}  // namespace telvix::cli
