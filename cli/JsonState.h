#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "TelemetryMonitor.h"
#include "display/MemoryDisplay.h"

namespace telvix::cli {

// Received bytes are ISO-8859-1: each byte is the code point of the same value.
std::string Latin1ToUtf8(std::string_view bytes);

// The display state as one JSON object: value fields with their look, units, harvest group,
// indicator flags, CRC-error count and program read-back, in a fixed key order.
nlohmann::ordered_json StateJson(const MemoryDisplay& display, const TelemetryMonitor& monitor);

}  // namespace telvix::cli
