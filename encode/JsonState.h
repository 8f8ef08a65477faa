#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "JsonText.h"
#include "model/TelemetrySnapshot.h"

namespace telvix {

// Received bytes are ISO-8859-1: each byte is the code point of the same value.
std::string Latin1ToUtf8(std::string_view bytes);

// A field's numeric value as a JSON number: a whole number as an integer (1500, not 1500.0),
// any other as the shortest decimal that reads back as the same double (12.5); null for none.
nlohmann::ordered_json ValueJson(std::optional<double> value);

// The state as one JSON object: value fields with their text, look and value, units, harvest
// group, indicator flags, CRC-error count and program read-back, in a fixed key order.
nlohmann::ordered_json StateJson(const TelemetrySnapshot& state);
// The same object written as text, as StateJson(state).dump() gives it, without the document.
void WriteStateJson(JsonText& json, const TelemetrySnapshot& state);

}  // namespace telvix
