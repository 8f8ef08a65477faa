/*
 * Turns reception and link events into CSV rows whose cells line up with the header written at
 * construction. Reception events share one row builder, which has the state's columns filled in
 * from the snapshot; link events bypass it and pad the same width with commas, using the column
 * count taken while the header was made. Either way the row is put together in one reused string,
 * cleared at the start and handed to the stream whole at the end.
 */
#include "encode/CsvEventWriter.h"

#include <string>
#include <vector>

#include "core/protocol/CommandReply.h"
#include "encode/JsonState.h"
#include "encode/UtcTime.h"

namespace telvix::encode {

namespace {

using Json = nlohmann::ordered_json;

// In the order of the first values CsvStateColumns::Append writes, which is not StateJson's member
// order, so a change here has to go with one in Append.
constexpr const char* kScalarKeys[] = {"crc_errors", "program_readback", "harvest_active",
                                       "fuel_level_unit", "adblue_level_unit"};

// The state columns' names, in the order CsvStateColumns writes their values: read off the
// state's JSON object, so that each column is named by the member whose value it carries.
std::vector<std::string> StateColumnNames(const Json& state) {
    std::vector<std::string> names(std::begin(kScalarKeys), std::end(kScalarKeys));
    // No member of the state's object: Append fills this single cell with the names of all
    // malformed fields, separated by spaces.
    names.emplace_back("malformed");
    for (const auto& [name, field] : state["fields"].items()) {
        names.push_back(name);
    }
    for (const char* group : {"leds", "lamps"}) {
        const std::string prefix = group == std::string_view("leds") ? "led." : "lamp.";
        for (const auto& [name, on] : state[group].items()) {
            names.push_back(prefix + name);
        }
    }
    // A second pass over the fields, because Append puts their numbers after the indicators.
    for (const auto& [name, field] : state["fields"].items()) {
        names.push_back("value." + name);
    }
    return names;
}

}  // namespace

// The column names do not depend on the state, so any state gives them.
CsvEventWriter::CsvEventWriter(std::ostream& out, EventTimeStamp stamp)
    : m_out(out), m_stamp(stamp) {
    std::string header = m_stamp == EventTimeStamp::Utc ? "time," : "";
    header += "event,text,log";
    for (const std::string& name : StateColumnNames(StateJson(core::TelemetrySnapshot{}))) {
        header += ',';
        header += CsvValue(name);
        // OnLinkEvent pads its rows by this count.
        ++m_stateColumns;
    }
    m_out << header << ",link_state,link_port,link_detail\n";
}

void CsvEventWriter::OnFrame(const core::FrameEvent& event) {
    WriteRow(event.time, "frame", event.text, "", event.state);
}

void CsvEventWriter::OnCrcError(const core::CrcErrorEvent& event) {
    WriteRow(event.time, "crc_error", "", "", event.state);
}

void CsvEventWriter::OnReply(const core::ReplyEvent& event) {
    WriteRow(event.time, "reply", "", core::ReplyLogText(event.reply), event.state);
}

void CsvEventWriter::WriteRow(core::EventTime time, std::string_view event,
                              std::string_view latin1Text, std::string_view log,
                              const core::TelemetrySnapshot& state) {
    m_row.clear();
    if (m_stamp == EventTimeStamp::Utc) {
        m_row += m_time.Of(time);
        m_row += ',';
    }
    m_row += event;
    m_row += ',';
    AppendCsvLatin1(m_row, latin1Text);
    m_row += ',';
    AppendCsvValue(m_row, log);
    // Append starts every state cell with its own comma, so none is added after the log.
    m_state.Append(m_row, state);
    WriteLinkColumns(nullptr);
    EndRow();
}

void CsvEventWriter::OnLinkEvent(const core::LinkEvent& event) {
    m_row.clear();
    // A link event's time is the wall clock's as it is written (see JsonEventWriter).
    if (m_stamp == EventTimeStamp::Utc) {
        m_row += FormatUtcMillis(WallClockNow());
        m_row += ',';
    }
    // These commas leave text and log empty, then each state column adds one: three state columns
    // would give "link,,,,," before the link's cells.
    m_row += "link,,";
    m_row.append(m_stateColumns, ',');
    WriteLinkColumns(&event);
    EndRow();
}

void CsvEventWriter::WriteLinkColumns(const core::LinkEvent* event) {
    if (event == nullptr) {
        // Three empty cells keep a reception row as wide as the header.
        m_row += ",,,";
        return;
    }
    m_row += ',';
    AppendCsvValue(m_row, core::LinkConditionName(event->condition));
    m_row += ',';
    AppendCsvValue(m_row, event->port);
    m_row += ',';
    AppendCsvValue(m_row, event->detail);
}

void CsvEventWriter::EndRow() {
    m_row += '\n';
    m_out.write(m_row.data(), static_cast<std::streamsize>(m_row.size()));
}

}  // namespace telvix::encode
