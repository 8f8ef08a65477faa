#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace telvix::core {

// Status LEDs, in table order.
enum class Led : std::size_t {
    Ignition,
    FactoryAlarm,
    DriverDoor,
    EngineCover,
    EngineWorking,
    FootBrake,
    HandBrake,
    OtherDoors,
    TrunkCover,
    KeyInserted,
    ClosedByRemote,
    RemoteLock,
    RemoteUnlock,
    RemoteTrunkOpen,
    RearmSignal,
    ModuleAsleep,
};

// Dashboard lamps, in table order.
enum class Lamp : std::size_t {
    Abs,
    CheckEngine,
    Airbag,
    Battery,
    OilPressure,
    Warning,
    FuelReserve,
    CoolantTemperature,
    BrakeSystem,
    BulbFailure,
    TyrePressure,
    BrakePads,
    Stop,
    Stability,
    GlowPlugs,
    ParticleFilter,
    Epc,
    SeatBelt1,
    SeatBelt2,
    SideLights,
    LowBeam,
    HighBeam,
    Heating,
    HarvestLamp1,
    HarvestLamp2,
};

inline constexpr std::size_t kLedCount = 16;
inline constexpr std::size_t kLampCount = 25;

struct LedInfo {
    std::string_view name;
    int controlId;
    std::string_view label;
};

struct LampInfo {
    std::string_view name;
    int controlId;
};

// The picture control of each LED and the label beside it.
inline constexpr std::array<LedInfo, kLedCount> kLedTable{{
    {"Ignition", 1014, "Ignition"},
    {"FactoryAlarm", 1016, "Factory Alarm"},
    {"DriverDoor", 1018, "Driver Door"},
    {"EngineCover", 1025, "Engine Cover"},
    {"EngineWorking", 1013, "Engine Working"},
    {"FootBrake", 1012, "Foot Brake"},
    {"HandBrake", 1011, "Hand Brake"},
    {"OtherDoors", 1019, "Passenger Door And Rear Doors"},
    {"TrunkCover", 1020, "Trunk Cover"},
    {"KeyInserted", 1015, "Key Inserted"},
    {"ClosedByRemote", 1017, "Car Closed Via Factory's Remote"},
    {"RemoteLock", 1026, "Factory Remote Lock"},
    {"RemoteUnlock", 1027, "Factory Remote Unlock"},
    {"RemoteTrunkOpen", 1028, "Factory Remote Trunk Open"},
    {"RearmSignal", 1029, "Rearm Signal"},
    {"ModuleAsleep", 1030, "Can Module Go To Sleep"},
}};

// The picture control of each lamp; the image is drawn at the control's top-left corner.
// One lamp a line, as a list.
// clang-format off
inline constexpr std::array<LampInfo, kLampCount> kLampTable{{
    {"Abs", 1032},
    {"CheckEngine", 1034},
    {"Airbag", 1036},
    {"Battery", 1038},
    {"OilPressure", 1039},
    {"Warning", 1040},
    {"FuelReserve", 1042},
    {"CoolantTemperature", 1041},
    {"BrakeSystem", 1043},
    {"BulbFailure", 1044},
    {"TyrePressure", 1045},
    {"BrakePads", 1046},
    {"Stop", 1047},
    {"Stability", 1055},
    {"GlowPlugs", 1056},
    {"ParticleFilter", 1057},
    {"Epc", 1058},
    {"SeatBelt1", 1071},
    {"SeatBelt2", 1072},
    {"SideLights", 1074},
    {"LowBeam", 1075},
    {"HighBeam", 1076},
    {"Heating", 1077},
    {"HarvestLamp1", 1084},
    {"HarvestLamp2", 1085},
}};
// clang-format on

// A lamp image is 40 x 40 pixels, larger than its picture control.
inline constexpr int kLampImageSize = 40;
inline constexpr int kLedImageSize = 12;

// One flag per indicator: zero is off, any other value is on (some flags hold the masked bit).
class IndicatorTable {
  public:
    int& operator[](Led led) { return m_leds[static_cast<std::size_t>(led)]; }
    int operator[](Led led) const { return m_leds[static_cast<std::size_t>(led)]; }
    int& operator[](Lamp lamp) { return m_lamps[static_cast<std::size_t>(lamp)]; }
    int operator[](Lamp lamp) const { return m_lamps[static_cast<std::size_t>(lamp)]; }

    void ClearLeds() { m_leds.fill(0); }
    void ClearLamps() { m_lamps.fill(0); }

  private:
    std::array<int, kLampCount> m_lamps{};
    std::array<int, kLedCount> m_leds{};
};

}  // namespace telvix::core
