/*
 * Runs the same telemetry bytes and link events through the CSV writer and the JSON writer and
 * takes the parsed JSON as the reference for each CSV row. The output is cut into rows, SplitCsv
 * turns a row into values and RowMap pairs them with the header, so columns are looked up by name.
 * Some literal values are checked as well, because agreement alone would not reveal a mistake made
 * in both formats.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "core/TelemetryMonitor.h"
#include "core/display/MemoryDisplay.h"
#include "core/protocol/MonotonicClock.h"
#include "core/protocol/TelemetryFrame.h"
#include "encode/CsvEventWriter.h"
#include "encode/JsonEventWriter.h"
#include "tests/process-support/TextLines.h"

using namespace telvix::core;

namespace telvix::cli {
namespace {

using Json = nlohmann::ordered_json;

// Splits one CSV line, undoing the quoting.
std::vector<std::string> SplitCsv(const std::string& line) {
    // There is one value from the start, so an empty line gives one empty value, and a trailing
    // comma leaves an empty last value.
    std::vector<std::string> values(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Inside quotes a doubled quote stands for one quote. This must be tested before the lone
        // quote below, which would close the value too early. The increment skips the second of
        // the pair.
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            values.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            values.emplace_back();
        } else {
            values.back() += c;
        }
    }
    return values;
}

// Pairs names and values by position up to the shorter list. A column without a value is left out
// and then reads as "" through operator[], so callers compare the sizes first.
std::map<std::string, std::string> RowMap(const std::vector<std::string>& header,
                                          const std::string& line) {
    const std::vector<std::string> values = SplitCsv(line);
    std::map<std::string, std::string> row;
    for (std::size_t c = 0; c < header.size() && c < values.size(); ++c) {
        row[header[c]] = values[c];
    }
    return row;
}

using test::Lines;

TEST(CsvValueTest, QuotesOnlyWhatNeedsIt) {
    EXPECT_EQ(encode::CsvValue("S000000 J045 Z1234"), "S000000 J045 Z1234");
    EXPECT_EQ(encode::CsvValue(""), "");
    EXPECT_EQ(encode::CsvValue("0,5"), "\"0,5\"");
    EXPECT_EQ(encode::CsvValue("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(encode::CsvValue("a\nb"), "\"a\nb\"");
}

// Both formats are fed the same bytes; every CSV row must say what the JSON event says.
TEST(CsvEventWriterTest, RowsCarryTheSameStateAsTheJsonEvents) {
    // Four events in order: a good frame whose speed is malformed, a frame whose CRC digits 0000
    // do not match, a six-byte reply starting with 0xB6, and a good frame that shows what the
    // earlier ones left in the state.
    const std::string capture = EncodeTelemetryFrame("S000000 J0,5 I+012 ") + "S000000 J045 Z0000" +
                                "\xB6\x41\x04\x05\x06\x06" +
                                EncodeTelemetryFrame("S090001 P00003000 J045 R062.0 ");
    ZeroClock clock;
    MemoryDisplay csvDisplay;
    TelemetryMonitor csvMonitor(csvDisplay);
    csvMonitor.ResetDisplay();
    std::ostringstream csv;
    encode::CsvEventWriter csvWriter(csv);
    csvMonitor.SetListener(csvWriter, clock);

    MemoryDisplay jsonDisplay;
    TelemetryMonitor jsonMonitor(jsonDisplay);
    jsonMonitor.ResetDisplay();
    std::ostringstream json;
    encode::JsonEventWriter jsonWriter(json);
    jsonMonitor.SetListener(jsonWriter, clock);

    for (char c : capture) {
        csvMonitor.OnByteReceived(static_cast<std::uint8_t>(c));
        jsonMonitor.OnByteReceived(static_cast<std::uint8_t>(c));
    }

    // Nothing in this capture puts a line break inside a value, so one line is one row here. The
    // link test below cannot rely on that.
    const std::vector<std::string> rows = Lines(csv.str());
    const std::vector<std::string> events = Lines(json.str());
    // The counts are asserted, not just expected, because the code below indexes rows 0 to 4
    // directly.
    ASSERT_EQ(events.size(), 4u);
    ASSERT_EQ(rows.size(), events.size() + 1);
    const std::vector<std::string> header = SplitCsv(rows[0]);
    ASSERT_EQ(header.size(), 3u + 6u + 18u + 16u + 25u + 18u + 3u);
    EXPECT_EQ(header[0], "event");

    for (std::size_t i = 0; i < events.size(); ++i) {
        const Json event = Json::parse(events[i]);
        // A row that is too short would otherwise pass unnoticed wherever the expected text is
        // empty.
        ASSERT_EQ(SplitCsv(rows[i + 1]).size(), header.size()) << rows[i + 1];
        std::map<std::string, std::string> row = RowMap(header, rows[i + 1]);
        EXPECT_EQ(row["event"], event["event"]);
        // A member the JSON event lacks must be an empty column in the row, hence the empty
        // default.
        EXPECT_EQ(row["text"], event.value("text", ""));
        EXPECT_EQ(row["log"], event.value("log", ""));
        // The event is const, and operator[] on a const object requires the key to exist, so
        // contains() comes first. A missing state and a null one are then skipped alike.
        const Json state = event.contains("state") ? event["state"] : Json();
        if (state.is_null()) {
            continue;
        }
        EXPECT_EQ(row["crc_errors"], std::to_string(state["crc_errors"].get<int>()));
        EXPECT_EQ(row["fuel_level_unit"], state["fuel_level_unit"]);
        EXPECT_EQ(row["harvest_active"], state["harvest_active"].get<bool>() ? "1" : "0");
        for (const auto& [name, field] : state["fields"].items()) {
            EXPECT_EQ(row[name], field["text"]) << name;
            // A field without a number is null in JSON and empty in CSV. Otherwise dump() gives
            // the JSON digits, which the column must match as text.
            EXPECT_EQ(row["value." + name], field["value"].is_null() ? "" : field["value"].dump())
                << name;
        }
        // The names come from the JSON. One without a column reads as "", which is neither "1" nor
        // "0", so it fails here.
        for (const auto& [name, on] : state["leds"].items()) {
            EXPECT_EQ(row["led." + name], on.get<bool>() ? "1" : "0") << name;
        }
        for (const auto& [name, on] : state["lamps"].items()) {
            EXPECT_EQ(row["lamp." + name], on.get<bool>() ? "1" : "0") << name;
        }
    }

    // The text "0,5" is kept as received, comma included, but yields no number, so its value
    // column is empty. "+012" does yield one, written as 12.
    auto first = RowMap(header, rows[1]);
    EXPECT_EQ(first["speed"], "0,5");
    EXPECT_EQ(first["malformed"], "speed");
    EXPECT_EQ(first["temperature"], "+012");
    EXPECT_EQ(first["value.temperature"], "12");
    EXPECT_EQ(first["value.speed"], "");
    EXPECT_EQ(RowMap(header, rows[2])["crc_errors"], "1");
    EXPECT_EQ(RowMap(header, rows[3])["log"], "0xB6 0x41 0x04 0x05 0x06 0x06 ");
    // The reply's bytes 0x04 0x05 0x06 appear as "456" in the state of the frame after it. That
    // frame's speed is well formed, so the malformed mark of the first frame is gone.
    auto last = RowMap(header, rows[4]);
    EXPECT_EQ(last["program_readback"], "456");
    EXPECT_EQ(last["fuel_level_unit"], "l");
    EXPECT_EQ(last["led.RemoteLock"], "1");
    EXPECT_EQ(last["led.Ignition"], "1");
    EXPECT_EQ(last["malformed"], "");
    EXPECT_EQ(last["value.fuel_level"], "62");
    EXPECT_EQ(last["value.speed"], "45");
    // The value columns come after every earlier column.
    EXPECT_EQ(header[3 + 6 + 18 + 16 + 25], "value.tacho");
    // The sum is 68, so the 18 value columns take indexes 68 to 85 and the three link columns 86
    // to 88.
    EXPECT_EQ(header[3 + 6 + 18 + 16 + 25 + 17], "value.grain_moisture");
    EXPECT_EQ(header.back(), "link_detail");
}

// A link event is a row of its own in CSV, with the same condition, port and detail as the
// JSON line, whatever characters the detail holds.
TEST(CsvEventWriterTest, LinkEventsCarryTheSameConditionPortAndDetailAsJson) {
    std::ostringstream csv;
    encode::CsvEventWriter csvWriter(csv);
    std::ostringstream json;
    encode::JsonEventWriter jsonWriter(json);
    const LinkEvent events[] = {
        {{}, LinkCondition::Connected, "/dev/ttyUSB1", "FT232R USB UART (A50285BI)"},
        {{}, LinkCondition::Lost, "/dev/ttyUSB1", "Reading failed, \"gone\"\nunplugged"},
        {{}, LinkCondition::Waiting, "/dev/ttyUSB1", ""},
        {{}, LinkCondition::Stale, "/tmp/module", "no frame for 3 s"},
        {{}, LinkCondition::Receiving, "/tmp/module", ""},
    };
    for (const LinkEvent& event : events) {
        csvWriter.OnLinkEvent(event);
        jsonWriter.OnLinkEvent(event);
    }

    // JSON escapes the line break in the detail, so each event stays on one line and the line
    // count equals the event count.
    const std::vector<std::string> lines = Lines(json.str());
    ASSERT_EQ(lines.size(), std::size(events));
    const std::string text = csv.str();
    const std::vector<std::string> header = SplitCsv(text.substr(0, text.find('\n')));
    std::istringstream rows(text.substr(text.find('\n') + 1));
    for (const std::string& line : lines) {
        const Json event = Json::parse(line);
        EXPECT_EQ(event["event"], "link");
        std::string row;
        std::getline(rows, row);
        // The one quoted line break continues the row.
        while (std::count(row.begin(), row.end(), '"') % 2 != 0) {
            // Quotes come in pairs in a complete row, so an odd count means a value is still open.
            // The Lost row has five quotes before its break and six after joining. getline drops
            // the break, so it is put back.
            std::string rest;
            std::getline(rows, rest);
            row += "\n" + rest;
        }
        ASSERT_EQ(SplitCsv(row).size(), header.size()) << row;
        std::map<std::string, std::string> columns = RowMap(header, row);
        EXPECT_EQ(columns["event"], "link");
        EXPECT_EQ(columns["link_state"], event["state"]);
        EXPECT_EQ(columns["link_port"], event["port"]);
        EXPECT_EQ(columns["link_detail"], event["detail"]);
        // A link row carries no state, so even a counter column is empty, not "0".
        EXPECT_EQ(columns["crc_errors"], "");
    }
    EXPECT_EQ(Json::parse(lines[3])["state"], "stale");
}

}  // namespace
}  // namespace telvix::cli
