/*
 * Rebuilds a snapshot from the JSON of an event line, all or nothing. The helpers each turn one
 * kind of value back and report an absent or unexpected one by an empty result or false, and
 * StateOfEventLine gives out the snapshot only when every part was accepted. Keys it does not ask
 * for are ignored.
 */
#include "replay/EventState.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>

#include "core/display/IndicatorTable.h"

namespace telvix::replay {

namespace {

using nlohmann::json;

// The inverse of the writer's ISO-8859-1 to UTF-8: every code point below 256 is one byte.
std::optional<std::string> Utf8ToLatin1(const std::string& utf8) {
    std::string bytes;
    bytes.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            // Only the lead bytes C2 and C3 pass, which cover the code points 80 to FF.
            bytes += static_cast<char>(byte);
        } else if ((byte & 0xFE) == 0xC2 && i + 1 < utf8.size()) {
            const auto next = static_cast<unsigned char>(utf8[++i]);
            // For C3 BC the lead byte gives 3 << 6 = C0 and the next one 3C, together FC, the
            // letter ü. The second byte needs no test of its own, since the parser accepts only
            // valid UTF-8.
            bytes += static_cast<char>(((byte & 0x03) << 6) | (next & 0x3F));
        } else {
            // A character beyond one byte, such as the euro sign, rejects the whole text rather
            // than being replaced.
            return std::nullopt;
        }
    }
    return bytes;
}

std::optional<std::string> Latin1Text(const json& value) {
    return value.is_string() ? Utf8ToLatin1(value.get<std::string>()) : std::nullopt;
}

std::optional<core::FieldLook> LookNamed(const json& name) {
    // A value that is not a string equals none of these names, so null falls through to the empty
    // result.
    if (name == "ok") {
        return core::FieldLook::Ok;
    }
    if (name == "malformed") {
        return core::FieldLook::Malformed;
    }
    if (name == "inactive") {
        return core::FieldLook::Inactive;
    }
    return std::nullopt;
}

std::optional<core::LevelUnit> UnitNamed(const json& name) {
    if (name == "%") {
        return core::LevelUnit::Percent;
    }
    if (name == "l") {
        return core::LevelUnit::Litres;
    }
    return std::nullopt;
}

bool ReadFields(const json& fields, core::TelemetrySnapshot& state) {
    for (std::size_t i = 0; i < core::kTelemetryFieldCount; ++i) {
        // The name table's index is also the field's index in the snapshot, so the order of the
        // keys in the line does not matter.
        const auto found = fields.find(std::string(core::kTelemetryFieldNames[i]));
        if (found == fields.end() || !found->is_object()) {
            return false;
        }
        // An absent key becomes null, which both conversions refuse just as they refuse a wrong
        // type.
        const std::optional<std::string> text = Latin1Text(found->value("text", json()));
        const std::optional<core::FieldLook> look = LookNamed(found->value("look", json()));
        if (!text || !look) {
            return false;
        }
        // Fields before a bad one are already filled in when this function fails; the caller then
        // discards the snapshot.
        state.fields[i].text.Assign(*text);
        state.fields[i].look = *look;
    }
    return true;
}

// Count comes from the array, and the table needs at least that many entries in the same order.
template <typename Table, std::size_t Count>
bool ReadFlags(const json& flags, const Table& table, std::array<bool, Count>& on) {
    for (std::size_t i = 0; i < Count; ++i) {
        const auto found = flags.find(std::string(table[i].name));
        if (found == flags.end() || !found->is_boolean()) {
            return false;
        }
        on[i] = found->template get<bool>();
    }
    return true;
}

}  // namespace

std::optional<core::TelemetrySnapshot> StateOfEventLine(std::string_view jsonLine) {
    const json event = json::parse(jsonLine, nullptr, false);
    if (!event.is_object() || !event.contains("state") || !event["state"].is_object()) {
        return std::nullopt;
    }
    const json& state = event["state"];
    core::TelemetrySnapshot snapshot;
    const std::optional<core::LevelUnit> fuelUnit =
        UnitNamed(state.value("fuel_level_unit", json()));
    const std::optional<core::LevelUnit> adBlueUnit =
        UnitNamed(state.value("adblue_level_unit", json()));
    const std::optional<std::string> readback = Latin1Text(state.value("program_readback", json()));
    const json harvest = state.value("harvest_active", json());
    const json crcErrors = state.value("crc_errors", json());
    // Each contains test stands before its [] because `state` is const, where [] on an absent key
    // is undefined.
    if (!state.contains("fields") || !ReadFields(state["fields"], snapshot) || !fuelUnit ||
        !adBlueUnit || !readback || !harvest.is_boolean() || !crcErrors.is_number_integer() ||
        !state.contains("leds") || !ReadFlags(state["leds"], core::kLedTable, snapshot.leds) ||
        !state.contains("lamps") || !ReadFlags(state["lamps"], core::kLampTable, snapshot.lamps)) {
        return std::nullopt;
    }
    // The optionals may be dereferenced from here on, as the test above returned for an empty one.
    snapshot.fuelLevelUnit = *fuelUnit;
    snapshot.adBlueLevelUnit = *adBlueUnit;
    snapshot.programReadback.Assign(*readback);
    snapshot.harvestActive = harvest.get<bool>();
    snapshot.crcErrors = crcErrors.get<int>();
    return snapshot;
}

}  // namespace telvix::replay
