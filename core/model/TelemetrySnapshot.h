#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "core/display/IndicatorTable.h"
#include "core/model/ShortText.h"
#include "core/model/TelemetryField.h"

namespace telvix::core {

// The longest value a layout shows (mileage: 11 characters).
inline constexpr std::size_t kMaxValueChars = 11;
// Three digit bytes of up to three decimal digits each.
inline constexpr std::size_t kMaxReadbackChars = 9;

using ValueText = ShortText<kMaxValueChars>;
using ReadbackText = ShortText<kMaxReadbackChars>;

// One value field: its text as the module sent it (raw ISO-8859-1 bytes), its look and the
// number the text reads as (see FieldValue).
struct FieldSnapshot {
    ValueText text;
    FieldLook look = FieldLook::Ok;
    std::optional<double> value;

    friend bool operator==(const FieldSnapshot&, const FieldSnapshot&) = default;
};

// Everything the telemetry shows at one moment, as plain values that may be kept and compared.
struct TelemetrySnapshot {
    std::array<FieldSnapshot, kTelemetryFieldCount> fields{};
    LevelUnit fuelLevelUnit = LevelUnit::Percent;
    LevelUnit adBlueLevelUnit = LevelUnit::Percent;
    bool harvestActive = false;
    std::array<bool, kLedCount> leds{};
    std::array<bool, kLampCount> lamps{};
    int crcErrors = 0;
    ReadbackText programReadback;

    const FieldSnapshot& Field(TelemetryField field) const {
        return fields[static_cast<std::size_t>(field)];
    }
    bool IsOn(Led led) const { return leds[static_cast<std::size_t>(led)]; }
    bool IsOn(Lamp lamp) const { return lamps[static_cast<std::size_t>(lamp)]; }

    friend bool operator==(const TelemetrySnapshot&, const TelemetrySnapshot&) = default;
};

}  // namespace telvix::core
