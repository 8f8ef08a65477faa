#pragma once

#include <array>
#include <cstddef>

#include "core/display/ControlIds.h"
#include "core/display/DisplayOps.h"
#include "core/display/FieldControls.h"
#include "core/display/ValueFields.h"
#include "core/model/TelemetryField.h"

namespace telvix::core {

// The five harvest figures, their value fields, their labels and the frame around them, in
// display order.
inline constexpr std::array<TelemetryField, 5> kHarvestFigures{
    TelemetryField::HarvestTime, TelemetryField::HarvestedArea, TelemetryField::Efficiency,
    TelemetryField::GrainAmount, TelemetryField::GrainMoisture};
inline constexpr std::array<int, 5> kHarvestFields = [] {
    std::array<int, kHarvestFigures.size()> controls{};
    for (std::size_t i = 0; i < controls.size(); ++i) {
        controls[i] = ControlOf(kHarvestFigures[i]);
    }
    return controls;
}();
inline constexpr std::array<int, 6> kHarvestCaptions{
    ids::kHarvestTimeLabel, ids::kHarvestedAreaLabel, ids::kEfficiencyLabel,
    ids::kGrainAmountLabel, ids::kGrainMoistureLabel, ids::kHarvestGroup};

// Inactive: fields grey and empty, labels and frame greyed out.
void ShowHarvestGroupInactive(DisplayOps& display, ValueFields& fields);
// Active: fields white and empty, labels and frame enabled.
void ShowHarvestGroupActive(DisplayOps& display, ValueFields& fields);

}  // namespace telvix::core
