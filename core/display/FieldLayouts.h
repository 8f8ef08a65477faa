#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/display/ControlIds.h"
#include "core/display/FieldControls.h"
#include "core/model/TelemetryField.h"

namespace telvix::core {

// A numeric value: length characters, all decimal digits but the point (or sign) at pointAt.
// pointAt counts from the byte before the value: the letter, or a harvester field's second
// letter (so it is one less than the position counted from the "W"); 0 means no point.
struct NumericLayout {
    char letter;
    int fieldId;
    TelemetryField field;  // the field that fieldId shows
    std::uint8_t length;
    std::uint8_t pointAt;
    bool signMode;
    int unitLabelId = 0;  // 0: the field has no unit label to set
    std::string_view unitText = {};
    LevelUnit unit = LevelUnit::Percent;  // with a unit label: the unit its text names
};

inline constexpr std::array<NumericLayout, 18> kNumericLayouts{{
    {'A', ids::kLifeTime, TelemetryField::LifeTime, 9, 7, false},
    {'B', ids::kLifeTime, TelemetryField::LifeTime, 9, 7, false},
    {'C', ids::kMileage, TelemetryField::Mileage, 11, 8, false},
    {'D', ids::kMileage, TelemetryField::Mileage, 11, 8, false},
    {'E', ids::kFuelConsumption, TelemetryField::FuelConsumption, 9, 8, false},
    {'F', ids::kFuelConsumption, TelemetryField::FuelConsumption, 9, 8, false},
    {'G', ids::kFuelLevel, TelemetryField::FuelLevel, 5, 4, false, ids::kFuelLevelLabel,
     "Fuel Level [%]", LevelUnit::Percent},
    {'H', ids::kTacho, TelemetryField::Tacho, 4, 0, false},
    {'I', ids::kTemperature, TelemetryField::Temperature, 4, 1, true},
    {'J', ids::kSpeed, TelemetryField::Speed, 3, 0, false},
    {'K', ids::kAxle1Weight, TelemetryField::Axle1Weight, 7, 6, false},
    {'L', ids::kAxle2Weight, TelemetryField::Axle2Weight, 7, 6, false},
    {'M', ids::kAxle3Weight, TelemetryField::Axle3Weight, 7, 6, false},
    {'N', ids::kAxle4Weight, TelemetryField::Axle4Weight, 7, 6, false},
    {'O', ids::kAxle5Weight, TelemetryField::Axle5Weight, 7, 6, false},
    {'R', ids::kFuelLevel, TelemetryField::FuelLevel, 5, 4, false, ids::kFuelLevelLabel,
     "Fuel Level [l]", LevelUnit::Litres},
    {'U', ids::kAdBlueLevel, TelemetryField::AdBlueLevel, 5, 4, false, ids::kAdBlueLevelLabel,
     "AdBlue Level [%]", LevelUnit::Percent},
    {'V', ids::kAdBlueLevel, TelemetryField::AdBlueLevel, 5, 4, false, ids::kAdBlueLevelLabel,
     "AdBlue Level [l]", LevelUnit::Litres},
}};

// Harvester figures, selected by the second letter after "W".
inline constexpr std::array<NumericLayout, 5> kHarvesterLayouts{{
    {'B', ids::kHarvestTime, TelemetryField::HarvestTime, 9, 7, false},
    {'C', ids::kHarvestedArea, TelemetryField::HarvestedArea, 9, 7, false},
    {'D', ids::kEfficiency, TelemetryField::Efficiency, 5, 3, false},
    {'E', ids::kGrainAmount, TelemetryField::GrainAmount, 9, 7, false},
    {'F', ids::kGrainMoisture, TelemetryField::GrainMoisture, 5, 4, false},
}};

// Each layout's field is the one its control shows.
template <std::size_t Size>
constexpr bool FieldsMatchControls(const std::array<NumericLayout, Size>& layouts) {
    for (const NumericLayout& layout : layouts) {
        if (ControlOf(layout.field) != layout.fieldId) {
            return false;
        }
    }
    return true;
}
static_assert(FieldsMatchControls(kNumericLayouts) && FieldsMatchControls(kHarvesterLayouts));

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

}  // namespace telvix::core
