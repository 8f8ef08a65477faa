#pragma once

#include <array>
#include <cstddef>

#include "core/display/ControlIds.h"
#include "core/model/TelemetryField.h"

namespace telvix::core {

// The value field control that shows each telemetry field, in the order of TelemetryField.
inline constexpr std::array<int, kTelemetryFieldCount> kFieldControls{
    ids::kTacho,       ids::kSpeed,        ids::kFuelConsumption, ids::kFuelLevel,
    ids::kLifeTime,    ids::kMileage,      ids::kTemperature,     ids::kAxle1Weight,
    ids::kAxle2Weight, ids::kAxle3Weight,  ids::kAxle4Weight,     ids::kAxle5Weight,
    ids::kAdBlueLevel, ids::kHarvestTime,  ids::kHarvestedArea,   ids::kEfficiency,
    ids::kGrainAmount, ids::kGrainMoisture};

constexpr int ControlOf(TelemetryField field) {
    return kFieldControls[static_cast<std::size_t>(field)];
}

}  // namespace telvix::core
