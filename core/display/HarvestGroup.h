#pragma once

#include <array>

#include "display/ControlIds.h"
#include "display/DisplayOps.h"

namespace telvix {

// The five harvest value fields, their labels and the frame around them, in display order.
inline constexpr std::array<int, 5> kHarvestFields{ids::kHarvestTime, ids::kHarvestedArea,
                                                   ids::kEfficiency, ids::kGrainAmount,
                                                   ids::kGrainMoisture};
inline constexpr std::array<int, 6> kHarvestCaptions{
    ids::kHarvestTimeLabel, ids::kHarvestedAreaLabel, ids::kEfficiencyLabel,
    ids::kGrainAmountLabel, ids::kGrainMoistureLabel, ids::kHarvestGroup};

// Inactive: fields grey and empty, labels and frame greyed out.
void ShowHarvestGroupInactive(DisplayOps& display);
// Active: fields white and empty, labels and frame enabled.
void ShowHarvestGroupActive(DisplayOps& display);

}  // namespace telvix
