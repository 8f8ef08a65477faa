#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace telvix::trend {

// Every quantity the trends can plot: each numeric field once, the two level fields once per
// unit (a level given in % and one given in l are different quantities), and the rate of
// frames rejected by their CRC.
enum class TrendSeries : std::size_t {
    Tacho,
    Speed,
    FuelConsumption,
    FuelLevelPercent,
    FuelLevelLitres,
    LifeTime,
    Mileage,
    Temperature,
    Axle1Weight,
    Axle2Weight,
    Axle3Weight,
    Axle4Weight,
    Axle5Weight,
    AdBlueLevelPercent,
    AdBlueLevelLitres,
    HarvestTime,
    HarvestedArea,
    Efficiency,
    GrainAmount,
    GrainMoisture,
    CrcErrorsPerMinute,
};

inline constexpr std::size_t kTrendSeriesCount = 21;
// The series sampled once per frame: all but the CRC error rate, which is sampled per minute.
inline constexpr std::size_t kFrameSeriesCount = 20;

struct TrendSeriesInfo {
    std::string_view name;   // for command lines and CSV headers
    std::string_view label;  // as the window labels the field
    std::string_view unit;   // series with the same unit share an axis
};

inline constexpr std::array<TrendSeriesInfo, kTrendSeriesCount> kTrendSeriesInfo{{
    {"tacho", "Tacho [rpm/min]", "rpm/min"},
    {"speed", "Speed [km/h]", "km/h"},
    {"fuel_consumption", "Fuel Consumption [l]", "l"},
    {"fuel_level_percent", "Fuel Level [%]", "%"},
    {"fuel_level_litres", "Fuel Level [l]", "l"},
    {"life_time", "Life Time [h]", "h"},
    {"mileage", "Mileage [km]", "km"},
    {"temperature", "Temperature [C]", "C"},
    {"axle1_weight", "Axle 1 Weight [kg]", "kg"},
    {"axle2_weight", "Axle 2 Weight [kg]", "kg"},
    {"axle3_weight", "Axle 3 Weight [kg]", "kg"},
    {"axle4_weight", "Axle 4 Weight [kg]", "kg"},
    {"axle5_weight", "Axle 5 Weight [kg]", "kg"},
    {"adblue_level_percent", "AdBlue Level [%]", "%"},
    {"adblue_level_litres", "AdBlue Level [l]", "l"},
    {"harvest_time", "Time of harvesting (h)", "h"},
    {"harvested_area", "Harvested area (ha)", "ha"},
    {"efficiency", "Efficiency (ha/h)", "ha/h"},
    {"grain_amount", "The amount of grain mown (t)", "t"},
    {"grain_moisture", "Grain moisture (%)", "%"},
    {"crc_errors_per_minute", "CRC errors per minute", "1/min"},
}};

constexpr const TrendSeriesInfo& Info(TrendSeries series) {
    return kTrendSeriesInfo[static_cast<std::size_t>(series)];
}

constexpr std::size_t Index(TrendSeries series) {
    return static_cast<std::size_t>(series);
}

constexpr bool IsFrameSeries(TrendSeries series) {
    return Index(series) < kFrameSeriesCount;
}

// The series of that name, or none.
std::optional<TrendSeries> FindTrendSeries(std::string_view name);

}  // namespace telvix::trend
