/*
 * Gives the display state as JSON in two ways that have to agree byte for byte: as an nlohmann
 * document and as text written directly through JsonText. The document side fills one ordered
 * object from helpers for fields, LEDs and lamps; the text side writes the same members in the
 * same order from three parts: fields, indicators and counters. Both take look and unit names from
 * the same functions, but their keys and order are spelled out twice, so a member added, renamed
 * or moved on one side has to follow on the other.
 */
#include "encode/JsonState.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/display/IndicatorTable.h"

namespace telvix::encode {

namespace {

// Ok leaves the switch for the final return, so a look without a case of its own would also be
// named "ok".
std::string_view LookName(core::FieldLook look) {
    switch (look) {
        case core::FieldLook::Malformed:
            return "malformed";
        case core::FieldLook::Inactive:
            return "inactive";
        case core::FieldLook::Ok:
            break;
    }
    return "ok";
}

nlohmann::ordered_json Fields(const core::TelemetrySnapshot& state) {
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < core::kTelemetryFieldCount; ++i) {
        const core::FieldSnapshot& field = state.fields[i];
        // nlohmann::json makes an object, not an array, of a braced list of pairs that each begin
        // with a string. The order text, look, value is kept and has to match WriteFieldJson.
        fields[std::string(core::kTelemetryFieldNames[i])] = {
            {"text", Latin1ToUtf8(field.text.View())},
            {"look", LookName(field.look)},
            {"value", ValueJson(field.value)},
        };
    }
    return fields;
}

nlohmann::ordered_json Leds(const core::TelemetrySnapshot& state) {
    nlohmann::ordered_json leds = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < core::kLedCount; ++i) {
        leds[std::string(core::kLedTable[i].name)] = state.leds[i];
    }
    return leds;
}

nlohmann::ordered_json Lamps(const core::TelemetrySnapshot& state) {
    nlohmann::ordered_json lamps = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < core::kLampCount; ++i) {
        lamps[std::string(core::kLampTable[i].name)] = state.lamps[i];
    }
    return lamps;
}

}  // namespace

std::string_view UnitName(core::LevelUnit unit) {
    return unit == core::LevelUnit::Litres ? "l" : "%";
}

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string utf8;
    utf8.reserve(bytes.size());
    for (char c : bytes) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the ASCII test
        // below without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            // The top two bits go into the lead byte and the low six into the second: 0xE9 becomes
            // 0xC3 0xA9.
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

nlohmann::ordered_json ValueJson(std::optional<double> value) {
    if (!value) {
        return nullptr;
    }
    // The limit is checked before the cast because converting a double outside the integer's range
    // is undefined. 80.0 becomes 80, while 80.5 stays a double.
    if (std::trunc(*value) == *value && std::fabs(*value) <= kLargestExactWhole) {
        return static_cast<std::int64_t>(*value);
    }
    return *value;
}

nlohmann::ordered_json StateJson(const core::TelemetrySnapshot& state) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["fields"] = Fields(state);
    json["fuel_level_unit"] = UnitName(state.fuelLevelUnit);
    json["adblue_level_unit"] = UnitName(state.adBlueLevelUnit);
    json["harvest_active"] = state.harvestActive;
    json["leds"] = Leds(state);
    json["lamps"] = Lamps(state);
    json["crc_errors"] = state.crcErrors;
    // Converted because dump() by default throws on a string that is not valid UTF-8.
    json["program_readback"] = Latin1ToUtf8(state.programReadback.View());
    return json;
}

// Needs an object already open in `json`. JsonText puts the comma before a key when a member
// precedes it, so fields can be written one after another without separators here.
void WriteFieldJson(JsonText& json, std::size_t index, const core::FieldSnapshot& field) {
    json.Key(core::kTelemetryFieldNames[index]);
    json.BeginObject();
    json.Key("text");
    json.Latin1String(field.text.View());
    json.Key("look");
    json.String(LookName(field.look));
    json.Key("value");
    json.Value(field.value);
    json.EndObject();
}

void WriteIndicatorsJson(JsonText& json, const StateIndicators& indicators) {
    json.Key("fuel_level_unit");
    json.String(UnitName(indicators.fuelLevelUnit));
    json.Key("adblue_level_unit");
    json.String(UnitName(indicators.adBlueLevelUnit));
    json.Key("harvest_active");
    json.Bool(indicators.harvestActive);
    json.Key("leds");
    json.BeginObject();
    for (std::size_t i = 0; i < core::kLedCount; ++i) {
        json.Key(core::kLedTable[i].name);
        json.Bool(indicators.leds[i]);
    }
    json.EndObject();
    json.Key("lamps");
    json.BeginObject();
    for (std::size_t i = 0; i < core::kLampCount; ++i) {
        json.Key(core::kLampTable[i].name);
        json.Bool(indicators.lamps[i]);
    }
    json.EndObject();
}

void WriteCountersJson(JsonText& json, const StateCounters& counters) {
    json.Key("crc_errors");
    json.Integer(counters.crcErrors);
    json.Key("program_readback");
    json.Latin1String(counters.programReadback.View());
}

// Filled by position: the two units have the same type, so swapping them would still compile.
// CsvStateColumns reuses its indicator text while this value compares equal, so whatever that text
// shows has to be part of it.
StateIndicators IndicatorsOf(const core::TelemetrySnapshot& state) {
    return {state.fuelLevelUnit, state.adBlueLevelUnit, state.harvestActive, state.leds,
            state.lamps};
}

StateCounters CountersOf(const core::TelemetrySnapshot& state) {
    return {state.crcErrors, state.programReadback};
}

// A null `utcTime` leaves out the "time" member, and the line then begins with "event".
void BeginFrameLine(JsonText& json, const std::string* utcTime, std::string_view text) {
    json.BeginObject();
    if (utcTime != nullptr) {
        json.Key("time");
        json.String(*utcTime);
    }
    json.Key("event");
    json.String("frame");
    json.Key("text");
    json.Latin1String(text);
}

// Writes only the object itself; when it is a member's value, as in a frame line, the caller
// writes the key first.
void WriteStateJson(JsonText& json, const core::TelemetrySnapshot& state) {
    json.BeginObject();
    json.Key("fields");
    json.BeginObject();
    for (std::size_t i = 0; i < core::kTelemetryFieldCount; ++i) {
        WriteFieldJson(json, i, state.fields[i]);
    }
    json.EndObject();
    WriteIndicatorsJson(json, IndicatorsOf(state));
    WriteCountersJson(json, CountersOf(state));
    json.EndObject();
}

}  // namespace telvix::encode
