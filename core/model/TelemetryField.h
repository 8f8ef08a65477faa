#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace telvix::core {

// The value fields the telemetry fills: the main fields, then the harvest figures.
enum class TelemetryField : std::size_t {
    Tacho,
    Speed,
    FuelConsumption,
    FuelLevel,
    LifeTime,
    Mileage,
    Temperature,
    Axle1Weight,
    Axle2Weight,
    Axle3Weight,
    Axle4Weight,
    Axle5Weight,
    AdBlueLevel,
    HarvestTime,
    HarvestedArea,
    Efficiency,
    GrainAmount,
    GrainMoisture,
};

inline constexpr std::size_t kTelemetryFieldCount = 18;

// The name a report gives each field, in the order of the enumeration.
inline constexpr std::array<std::string_view, kTelemetryFieldCount> kTelemetryFieldNames{
    "tacho",        "speed",        "fuel_consumption", "fuel_level",   "life_time",
    "mileage",      "temperature",  "axle1_weight",     "axle2_weight", "axle3_weight",
    "axle4_weight", "axle5_weight", "adblue_level",     "harvest_time", "harvested_area",
    "efficiency",   "grain_amount", "grain_moisture"};

constexpr std::string_view FieldName(TelemetryField field) {
    return kTelemetryFieldNames[static_cast<std::size_t>(field)];
}

// How a value field looks: normal, marked malformed, or greyed out with its inactive group.
enum class FieldLook { Ok, Malformed, Inactive };

// The unit a level field (fuel, AdBlue) is given in.
enum class LevelUnit { Percent, Litres };

}  // namespace telvix::core
