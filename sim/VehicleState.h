/*
 * Defines the vocabulary shared by whoever produces vehicle readings and whoever reads them: masks
 * for the status bytes, event codes, lamp positions and the VehicleState record. Status and
 * harvester constants are ready-made masks to combine with OR, whereas a lamp is a position that
 * SetLamp and LampOn turn into a mask. VehicleModel keeps one VehicleState and updates it in place
 * as time advances.
 */
#pragma once

#include <array>
#include <cstdint>

namespace telvix::sim {

// Bits of the module's status and lamp bytes, as the module puts them on the line.
namespace status0 {
inline constexpr std::uint8_t kIgnition = 0x01;
inline constexpr std::uint8_t kFactoryAlarm = 0x02;
// VehicleModel sets this together with kFactoryAlarm, from Locking until the next Unlocking.
inline constexpr std::uint8_t kClosedByRemote = 0x04;
inline constexpr std::uint8_t kKeyInserted = 0x08;
// May stand in place of kIgnition or beside it, so the ignition is on when either bit is set.
inline constexpr std::uint8_t kIgnitionAlternate = 0x10;
}  // namespace status0

namespace status1 {
inline constexpr std::uint8_t kDriverDoor = 0x01;
inline constexpr std::uint8_t kOtherDoors = 0x02;
inline constexpr std::uint8_t kTrunkCover = 0x04;
inline constexpr std::uint8_t kEngineCover = 0x08;
inline constexpr std::uint8_t kHandBrake = 0x10;
inline constexpr std::uint8_t kFootBrake = 0x20;
inline constexpr std::uint8_t kEngineWorking = 0x40;
}  // namespace status1

namespace event {
// Codes, not masks: eventCode holds one at a time, so they must not be combined.
inline constexpr std::uint8_t kNone = 0;
inline constexpr std::uint8_t kRemoteLock = 1;
inline constexpr std::uint8_t kRemoteUnlock = 2;
inline constexpr std::uint8_t kRemoteTrunkOpen = 3;
inline constexpr std::uint8_t kRearmSignal = 4;
// Not among the codes VehicleModel sets, which run from 0 to 4.
inline constexpr std::uint8_t kModuleAsleep = 7;
}  // namespace event

// A lamp as its byte (0..3) and bit within the four lamp bytes.
struct LampBit {
    std::uint8_t byte;
    std::uint8_t bit;
};

namespace lamp {
inline constexpr LampBit kStop{0, 0};
inline constexpr LampBit kOilPressure{0, 1};
inline constexpr LampBit kCoolantTemperature{0, 2};
inline constexpr LampBit kBrakeSystem{0, 3};
inline constexpr LampBit kBattery{0, 4};
inline constexpr LampBit kAirbag{0, 5};
inline constexpr LampBit kCheckEngine{1, 0};
inline constexpr LampBit kBulbFailure{1, 1};
inline constexpr LampBit kTyrePressure{1, 2};
inline constexpr LampBit kBrakePads{1, 3};
inline constexpr LampBit kWarning{1, 4};
inline constexpr LampBit kAbs{1, 5};
inline constexpr LampBit kFuelReserve{1, 6};
inline constexpr LampBit kHeating{1, 7};
inline constexpr LampBit kStability{2, 0};
inline constexpr LampBit kGlowPlugs{2, 1};
inline constexpr LampBit kParticleFilter{2, 2};
inline constexpr LampBit kEpc{2, 3};
inline constexpr LampBit kSideLights{2, 4};
inline constexpr LampBit kLowBeam{2, 5};
inline constexpr LampBit kHighBeam{2, 6};
inline constexpr LampBit kSeatBelt2{3, 6};
// Both belt lamps lie outside the pattern VehicleModel lights for its bulb check; they follow the
// belts instead.
inline constexpr LampBit kSeatBelt1{3, 7};
}  // namespace lamp

namespace harvesterLamp {
inline constexpr std::uint8_t kThreshing = 0x01;
inline constexpr std::uint8_t kGrainTankFull = 0x02;
}  // namespace harvesterLamp

using LampBytes = std::array<std::uint8_t, 4>;

// Changes one bit and leaves the others: kHighBeam is mask 0x40 in byte 2. Nothing checks the
// position, so byte must be below 4 and bit below 8.
inline void SetLamp(LampBytes& lamps, LampBit which, bool on) {
    const auto mask = static_cast<std::uint8_t>(1u << which.bit);
    lamps[which.byte] =
        static_cast<std::uint8_t>(on ? lamps[which.byte] | mask : lamps[which.byte] & ~mask);
}

inline bool LampOn(const LampBytes& lamps, LampBit which) {
    // The shift binds tighter than the &, so the wanted bit is moved down first and then isolated.
    return (lamps[which.byte] >> which.bit & 1u) != 0;
}

// Everything the module reports about the vehicle at one moment, in physical units.
struct VehicleState {
    double lifeTimeHours = 0;
    double mileageKm = 0;
    double fuelUsedLitres = 0;
    double fuelLevelPercent = 0;
    double fuelTankLitres = 0;
    // Selects a unit only; the level itself stays in percent, and fuelTankLitres gives the
    // conversion: 50 percent of 300 litres is 150.
    bool fuelLevelInLitres = false;
    int engineRpm = 0;
    double temperatureCelsius = 0;
    // Rounded from the model's finer speed, so it can read 0 while the vehicle still creeps.
    int speedKmh = 0;
    std::array<double, 5> axleLoadKg{};
    double adBluePercent = 0;
    double adBlueTankLitres = 0;
    bool adBlueInLitres = false;

    std::uint8_t status0 = 0;
    std::uint8_t status1 = 0;
    std::uint8_t eventCode = event::kNone;
    LampBytes lamps{};

    // The harvest fields keep their zeros for a vehicle that is not a harvester.
    double harvestHours = 0;
    double harvestedHectares = 0;
    double harvestEfficiency = 0;  // hectares per hour of harvesting
    // A lifetime total that unloading does not reduce; the tank's current load is kept inside
    // VehicleModel.
    double grainTonnes = 0;
    double grainMoisturePercent = 0;
    std::uint8_t harvesterLamps = 0;
};

}  // namespace telvix::sim
