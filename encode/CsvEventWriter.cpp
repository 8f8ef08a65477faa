#include "encode/CsvEventWriter.h"

#include <string>
#include <vector>

#include "core/protocol/CommandReply.h"
#include "encode/JsonState.h"
#include "encode/UtcTime.h"

namespace telvix::encode {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kScalarKeys[] = {"crc_errors", "program_readback", "harvest_active",
                                       "fuel_level_unit", "adblue_level_unit"};

std::string ScalarText(const Json& value) {
    if (value.is_boolean()) {
        return value.get<bool>() ? "1" : "0";
    }
    if (value.is_string()) {
        return value.get<std::string>();
    }
    return value.dump();
}

std::string MalformedFields(const Json& fields) {
    std::string names;
    for (const auto& [name, field] : fields.items()) {
        if (field["look"] == "malformed") {
            names += (names.empty() ? "" : " ") + name;
        }
    }
    return names;
}

// Column names and values in the same walk over the state, so they cannot disagree.
std::vector<std::pair<std::string, std::string>> StateColumns(const Json& state) {
    std::vector<std::pair<std::string, std::string>> columns;
    for (const char* key : kScalarKeys) {
        columns.emplace_back(key, ScalarText(state[key]));
    }
    columns.emplace_back("malformed", MalformedFields(state["fields"]));
    for (const auto& [name, field] : state["fields"].items()) {
        columns.emplace_back(name, field["text"].get<std::string>());
    }
    for (const char* group : {"leds", "lamps"}) {
        const std::string prefix = group == std::string_view("leds") ? "led." : "lamp.";
        for (const auto& [name, on] : state[group].items()) {
            columns.emplace_back(prefix + name, ScalarText(on));
        }
    }
    // Added after all the others, so that readers of the earlier columns are not disturbed.
    for (const auto& [name, field] : state["fields"].items()) {
        const Json& value = field["value"];
        columns.emplace_back("value." + name, value.is_null() ? "" : value.dump());
    }
    return columns;
}

}  // namespace

std::string CsvValue(std::string_view value) {
    if (value.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(value);
    }
    std::string quoted = "\"";
    for (char c : value) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

// The column names do not depend on the state, so any state gives them.
CsvEventWriter::CsvEventWriter(std::ostream& out, EventTimeStamp stamp)
    : m_out(out), m_stamp(stamp) {
    std::string header = m_stamp == EventTimeStamp::Utc ? "time," : "";
    header += "event,text,log";
    for (const auto& [name, value] : StateColumns(StateJson(core::TelemetrySnapshot{}))) {
        header += ',';
        header += CsvValue(name);
        ++m_stateColumns;
    }
    m_out << header << ",link_state,link_port,link_detail\n";
}

void CsvEventWriter::OnFrame(const core::FrameEvent& event) {
    WriteRow(event.time, "frame", Latin1ToUtf8(event.text), "", event.state);
}

void CsvEventWriter::OnCrcError(const core::CrcErrorEvent& event) {
    WriteRow(event.time, "crc_error", "", "", event.state);
}

void CsvEventWriter::OnReply(const core::ReplyEvent& event) {
    WriteRow(event.time, "reply", "", core::ReplyLogText(event.reply), event.state);
}

void CsvEventWriter::WriteRow(core::EventTime time, std::string_view event, std::string_view text,
                              std::string_view log, const core::TelemetrySnapshot& state) {
    std::string row = m_stamp == EventTimeStamp::Utc ? FormatUtcMillis(time) + "," : "";
    row += std::string(event) + "," + CsvValue(text) + "," + CsvValue(log);
    for (const auto& [name, value] : StateColumns(StateJson(state))) {
        row += ',';
        row += CsvValue(value);
    }
    WriteLinkColumns(row, nullptr);
    m_out << row << '\n';
}

void CsvEventWriter::OnLinkEvent(const core::LinkEvent& event) {
    // A link event's time is the wall clock's as it is written (see JsonEventWriter).
    std::string row = m_stamp == EventTimeStamp::Utc ? FormatUtcMillis(WallClockNow()) + "," : "";
    row += "link,,";
    row.append(m_stateColumns, ',');
    WriteLinkColumns(row, &event);
    m_out << row << '\n';
}

void CsvEventWriter::WriteLinkColumns(std::string& row, const core::LinkEvent* event) {
    if (event == nullptr) {
        row += ",,,";
        return;
    }
    row += "," + CsvValue(core::LinkConditionName(event->condition)) + "," + CsvValue(event->port) +
           "," + CsvValue(event->detail);
}

}  // namespace telvix::encode
