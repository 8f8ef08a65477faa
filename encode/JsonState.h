#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/model/TelemetrySnapshot.h"
#include "encode/JsonText.h"

namespace telvix::encode {

// Received bytes are ISO-8859-1: each byte is the code point of the same value.
std::string Latin1ToUtf8(std::string_view bytes);

// A level's unit as the state names it: "%" or "l".
std::string_view UnitName(core::LevelUnit unit);

// A field's numeric value as a JSON number: a whole number as an integer (1500, not 1500.0),
// any other as the shortest decimal that reads back as the same double (12.5); null for none.
nlohmann::ordered_json ValueJson(std::optional<double> value);

// The state as one JSON object: value fields with their text, look and value, units, harvest
// group, indicator flags, CRC-error count and program read-back, in a fixed key order.
nlohmann::ordered_json StateJson(const core::TelemetrySnapshot& state);
// The same object written as text, as StateJson(state).dump() gives it, without the document.
void WriteStateJson(JsonText& json, const core::TelemetrySnapshot& state);

// Opens a frame event's object and writes its members before the state: "time" when
// `utcTime` is given, "event" and the frame's "text". The caller writes "state" (or not) and
// closes the object, so that every frame line has the same opening.
void BeginFrameLine(JsonText& json, const std::string* utcTime, std::string_view text);

// The parts of that object after "fields", in two groups: the indicators change with the
// vehicle's condition, the counters with the link's.
struct StateIndicators {
    core::LevelUnit fuelLevelUnit = core::LevelUnit::Percent;
    core::LevelUnit adBlueLevelUnit = core::LevelUnit::Percent;
    bool harvestActive = false;
    std::array<bool, core::kLedCount> leds{};
    std::array<bool, core::kLampCount> lamps{};

    friend bool operator==(const StateIndicators&, const StateIndicators&) = default;
};
struct StateCounters {
    int crcErrors = 0;
    core::ReadbackText programReadback;

    friend bool operator==(const StateCounters&, const StateCounters&) = default;
};
StateIndicators IndicatorsOf(const core::TelemetrySnapshot& state);
StateCounters CountersOf(const core::TelemetrySnapshot& state);

// The members of the state's object, each as WriteStateJson writes it inside that object: one
// value field (its name and object, `index` in kTelemetryFieldNames), the indicators' members,
// the counters' members.
void WriteFieldJson(JsonText& json, std::size_t index, const core::FieldSnapshot& field);
void WriteIndicatorsJson(JsonText& json, const StateIndicators& indicators);
void WriteCountersJson(JsonText& json, const StateCounters& counters);

}  // namespace telvix::encode
