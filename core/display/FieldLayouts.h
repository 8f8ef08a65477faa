#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "display/ControlIds.h"

namespace telvix {

// A numeric value: length characters, all decimal digits but the point (or sign) at pointAt.
// pointAt counts from the byte before the value: the letter, or a harvester field's second
// letter (so it is one less than the position counted from the "W"); 0 means no point.
struct NumericLayout {
    char letter;
    int fieldId;
    std::uint8_t length;
    std::uint8_t pointAt;
    bool signMode;
    int unitLabelId;  // 0: the field has no unit label to set
    std::string_view unitText;
};

inline constexpr std::array<NumericLayout, 18> kNumericLayouts{{
    {'A', ids::kLifeTime, 9, 7, false, 0, {}},
    {'B', ids::kLifeTime, 9, 7, false, 0, {}},
    {'C', ids::kMileage, 11, 8, false, 0, {}},
    {'D', ids::kMileage, 11, 8, false, 0, {}},
    {'E', ids::kFuelConsumption, 9, 8, false, 0, {}},
    {'F', ids::kFuelConsumption, 9, 8, false, 0, {}},
    {'G', ids::kFuelLevel, 5, 4, false, ids::kFuelLevelLabel, "Fuel Level [%]"},
    {'H', ids::kTacho, 4, 0, false, 0, {}},
    {'I', ids::kTemperature, 4, 1, true, 0, {}},
    {'J', ids::kSpeed, 3, 0, false, 0, {}},
    {'K', ids::kAxle1Weight, 7, 6, false, 0, {}},
    {'L', ids::kAxle2Weight, 7, 6, false, 0, {}},
    {'M', ids::kAxle3Weight, 7, 6, false, 0, {}},
    {'N', ids::kAxle4Weight, 7, 6, false, 0, {}},
    {'O', ids::kAxle5Weight, 7, 6, false, 0, {}},
    {'R', ids::kFuelLevel, 5, 4, false, ids::kFuelLevelLabel, "Fuel Level [l]"},
    {'U', ids::kAdBlueLevel, 5, 4, false, ids::kAdBlueLevelLabel, "AdBlue Level [%]"},
    {'V', ids::kAdBlueLevel, 5, 4, false, ids::kAdBlueLevelLabel, "AdBlue Level [l]"},
}};

// Harvester figures, selected by the second letter after "W".
inline constexpr std::array<NumericLayout, 5> kHarvesterLayouts{{
    {'B', ids::kHarvestTime, 9, 7, false, 0, {}},
    {'C', ids::kHarvestedArea, 9, 7, false, 0, {}},
    {'D', ids::kEfficiency, 5, 3, false, 0, {}},
    {'E', ids::kGrainAmount, 9, 7, false, 0, {}},
    {'F', ids::kGrainMoisture, 5, 4, false, 0, {}},
}};

template <std::size_t Size>
constexpr const NumericLayout* FindLayout(const std::array<NumericLayout, Size>& layouts,
                                          char letter) {
    for (const NumericLayout& layout : layouts) {
        if (layout.letter == letter) {
            return &layout;
        }
    }
    return nullptr;
}

}  // namespace telvix
