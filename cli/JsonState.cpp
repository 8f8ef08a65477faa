/*
 * Builds the JSON snapshot of the display and monitor. Texts and colours come from the display's
 * controls, while flags and counters come from the monitor. Every object is an ordered_json, so
 * keys appear in the order in which the code inserts them. Control text is converted to UTF-8 on
 * the way, as the JSON library requires.
 */
#include "JsonState.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "display/Colors.h"
#include "display/ControlIds.h"
#include "display/IndicatorTable.h"

namespace telvix::cli {

namespace {

struct NamedField {
    std::string_view name;
    int controlId;
};

// The row order is the key order in the output. The array size must match the rows: a larger one
// would add an entry with an empty name and control id 0.
constexpr std::array<NamedField, 18> kFields{{
    {"tacho", ids::kTacho},
    {"speed", ids::kSpeed},
    {"fuel_consumption", ids::kFuelConsumption},
    {"fuel_level", ids::kFuelLevel},
    {"life_time", ids::kLifeTime},
    {"mileage", ids::kMileage},
    {"temperature", ids::kTemperature},
    {"axle1_weight", ids::kAxle1Weight},
    {"axle2_weight", ids::kAxle2Weight},
    {"axle3_weight", ids::kAxle3Weight},
    {"axle4_weight", ids::kAxle4Weight},
    {"axle5_weight", ids::kAxle5Weight},
    {"adblue_level", ids::kAdBlueLevel},
    {"harvest_time", ids::kHarvestTime},
    {"harvested_area", ids::kHarvestedArea},
    {"efficiency", ids::kEfficiency},
    {"grain_amount", ids::kGrainAmount},
    {"grain_moisture", ids::kGrainMoisture},
}};

// Derives a field's condition from its background colour. A control with no background set counts
// as white and, like any colour other than red or grey, gives "ok".
std::string_view Look(const MemoryDisplay& display, int controlId) {
    switch (display.Background(controlId).value_or(kWhite)) {
        case kRed:
            return "malformed";
        case kGrey:
            return "inactive";
        default:
            return "ok";
    }
}

// The unit labels read "... [%]" or "... [l]"; before any level field they show percent.
std::string_view Unit(const MemoryDisplay& display, int labelId) {
    return display.Text(labelId).ends_with("[l]") ? "l" : "%";
}

nlohmann::ordered_json Fields(const MemoryDisplay& display) {
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    for (const NamedField& field : kFields) {
        // A braced list of pairs that each start with a string becomes a JSON object, not an
        // array.
        fields[std::string(field.name)] = {
            {"text", Latin1ToUtf8(display.Text(field.controlId))},
            {"look", Look(display, field.controlId)},
        };
    }
    return fields;
}

nlohmann::ordered_json Leds(const IndicatorTable& indicators) {
    nlohmann::ordered_json leds = nlohmann::ordered_json::object();
    // The index serves both as table row and as enum value, so kLedTable must list its names in
    // the order of Led; otherwise flags appear under the wrong names. The lamps below follow the
    // same rule.
    for (std::size_t i = 0; i < kLedCount; ++i) {
        leds[std::string(kLedTable[i].name)] = indicators[static_cast<Led>(i)] != 0;
    }
    return leds;
}

nlohmann::ordered_json Lamps(const IndicatorTable& indicators) {
    nlohmann::ordered_json lamps = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < kLampCount; ++i) {
        lamps[std::string(kLampTable[i].name)] = indicators[static_cast<Lamp>(i)] != 0;
    }
    return lamps;
}

}  // namespace

// Bytes from 0x80 up become two UTF-8 bytes: the top two bits go into the first, the low six into
// the second. For example, 0xE9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
std::string Latin1ToUtf8(std::string_view bytes) {
    std::string utf8;
    utf8.reserve(bytes.size());
    for (char c : bytes) {
        // Where char is signed, a byte such as 0xE9 would be negative and pass the ASCII test
        // below.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

nlohmann::ordered_json StateJson(const MemoryDisplay& display, const TelemetryMonitor& monitor) {
    nlohmann::ordered_json state = nlohmann::ordered_json::object();
    state["fields"] = Fields(display);
    state["fuel_level_unit"] = Unit(display, ids::kFuelLevelLabel);
    state["adblue_level_unit"] = Unit(display, ids::kAdBlueLevelLabel);
    state["harvest_active"] = monitor.HarvestActive();
    state["leds"] = Leds(monitor.Indicators());
    state["lamps"] = Lamps(monitor.Indicators());
    state["crc_errors"] = monitor.CrcErrors();
    state["program_readback"] = Latin1ToUtf8(display.Text(ids::kProgramReadback));
    return state;
}

}  // namespace telvix::cli
