#pragma once

#include <cstdint>

#include "sim/Random.h"
#include "sim/VehicleState.h"

namespace telvix::sim {

// A vehicle going round a short drive again and again: unlocked by remote, boarded, started
// (with the dashboard's bulb check), driven, parked, left and locked. Counters, levels and
// temperatures follow what the engine and the wheels do. The same seed gives the same drive.
class VehicleModel {
  public:
    VehicleModel(std::uint64_t seed, bool harvester);

    // Moves the vehicle on by the given time.
    void Advance(double seconds);

    const VehicleState& State() const { return m_state; }

    enum class Phase {
        Parked,
        Unlocking,
        Boarding,
        KeyIn,
        BulbCheck,
        Cranking,
        Buckling,
        Driving,
        Stopping,
        Parking,
        EngineOff,
        IgnitionOff,
        KeyOut,
        Leaving,
        Locking,
    };
    Phase CurrentPhase() const { return m_phase; }

  private:
    void StartParkedPhase();
    void EnterPhase(Phase phase);
    double PhaseDuration(Phase phase);
    void AdvancePhases(double seconds);

    void UpdateMotion(double seconds);
    void UpdateEngine();
    void UpdateConsumption(double seconds);
    void UpdateTemperature(double seconds);
    void UpdateAxleLoads();
    void UpdateHarvest(double seconds);
    void UpdateUnits(double seconds);
    void UpdateFaultEpisode(double seconds);

    void UpdateStatus();
    void UpdateLamps();

    bool EngineRunning() const;
    bool IgnitionOn() const;
    bool Harvesting() const;

    Random m_random;
    bool m_harvester;
    VehicleState m_state;

    Phase m_phase = Phase::Parked;
    double m_phaseTime = 0;
    double m_phaseDuration = 0;

    // Choices made once per drive.
    bool m_passenger = false;
    bool m_trunkOpened = false;
    bool m_engineCoverChecked = false;
    bool m_rearmSignalled = false;
    bool m_highBeamWanted = false;
    bool m_heatingWanted = false;  // heated windows and seats, switched on for a drive
    std::uint8_t m_ignitionBits = status0::kIgnition;
    bool m_lockedByRemote = true;

    double m_speed = 0;
    double m_targetSpeed = 0;
    double m_secondsToNewTarget = 0;
    bool m_braking = false;

    double m_ambientCelsius = 0;
    std::array<double, 5> m_cargoAxleKg{};
    double m_grainTankTonnes = 0;
    double m_grainYield = 0;

    double m_secondsToFuelUnitSwitch = 0;
    double m_secondsToAdBlueUnitSwitch = 0;

    bool m_faultActive = false;
    LampBit m_faultLamp{};
    double m_faultSecondsLeft = 0;
};

}  // namespace telvix::sim
