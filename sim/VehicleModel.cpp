/*
 * Turns elapsed seconds into vehicle readings by stepping through a cycle of phases and deriving
 * the rest from the current one. Advance settles the phase first, then the speed, then what
 * follows from it (engine, fuel, axle loads, harvest), and last the status and lamp bits. Results
 * gather in m_state, while the unrounded speed, the countdowns and the choices for a drive stay in
 * private members. One random generator feeds all of it, so adding, removing or reordering a draw
 * changes the drive that a seed gives.
 */
#include "sim/VehicleModel.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace telvix::sim {

namespace {

constexpr double kSecondsPerHour = 3600.0;
constexpr double kFirstParkedSeconds = 3.0;  // a newcomer should not wait long for the first drive
constexpr double kHeaderWidthMetres = 9.0;
// Smaller than a real tank, so that the full-tank lamp shows within a few drives.
constexpr double kGrainTankTonnes = 2.5;
constexpr double kWarmEngineCelsius = 88.0;

// Lamps that light one at a time for a while during a drive, so that every warning shows up.
constexpr LampBit kFaultLamps[] = {
    lamp::kTyrePressure,   lamp::kBulbFailure,
    lamp::kBrakePads,      lamp::kCheckEngine,
    lamp::kParticleFilter, lamp::kAbs,
    lamp::kStability,      lamp::kEpc,
    lamp::kWarning,        lamp::kCoolantTemperature,
    lamp::kBrakeSystem,
};

// Steps through the enum by number, so the declared order of the phases is the order of the drive.
// Locking has to stay last: a phase declared after it would never be reached.
VehicleModel::Phase Following(VehicleModel::Phase phase) {
    using Phase = VehicleModel::Phase;
    return phase == Phase::Locking ? Phase::Parked
                                   : static_cast<Phase>(static_cast<int>(phase) + 1);
}

}  // namespace

VehicleModel::VehicleModel(std::uint64_t seed, bool harvester)
    : m_random(seed), m_harvester(harvester) {
    // The hours come first because the fuel used, and a harvester's mileage, are multiples of
    // them: 1000 hours give 9000 to 14000 litres and, for a harvester, 5000 to 9000 km.
    m_state.lifeTimeHours = m_random.Uniform(300.0, 20000.0);
    m_state.mileageKm = harvester ? m_state.lifeTimeHours * m_random.Uniform(5.0, 9.0)
                                  : m_random.Uniform(20000.0, 900000.0);
    m_state.fuelUsedLitres = m_state.lifeTimeHours * m_random.Uniform(9.0, 14.0);
    m_state.fuelTankLitres = harvester ? 750.0 : 300.0;
    m_state.fuelLevelPercent = m_random.Uniform(35.0, 95.0);
    m_state.adBlueTankLitres = harvester ? 130.0 : 60.0;
    m_state.adBluePercent = m_random.Uniform(30.0, 95.0);
    m_state.fuelLevelInLitres = m_random.Chance(0.5);
    m_state.adBlueInLitres = m_random.Chance(0.5);
    m_ambientCelsius = m_random.Uniform(-12.0, 28.0);
    m_state.temperatureCelsius = m_ambientCelsius;
    m_secondsToFuelUnitSwitch = m_random.Uniform(20.0, 60.0);
    m_secondsToAdBlueUnitSwitch = m_random.Uniform(20.0, 60.0);
    if (harvester) {
        m_state.harvestHours = m_random.Uniform(50.0, 3000.0);
        m_state.harvestEfficiency = m_random.Uniform(4.0, 7.0);
        // Hours times efficiency, so that the average UpdateHarvest recomputes from the two totals
        // carries on from the value drawn here: 200 hours at 5 hectares an hour give 1000
        // hectares.
        m_state.harvestedHectares = m_state.harvestHours * m_state.harvestEfficiency;
        m_state.grainTonnes = m_state.harvestedHectares * m_random.Uniform(6.0, 8.5);
        m_state.grainMoisturePercent = m_random.Uniform(13.0, 19.0);
    }

    // Called directly, not through EnterPhase, because the first parked time is fixed below
    // instead of drawn.
    StartParkedPhase();
    m_phaseDuration = kFirstParkedSeconds;
    // These four fill in the state once, so that State() is consistent before the first Advance.
    UpdateEngine();
    UpdateAxleLoads();
    UpdateStatus();
    UpdateLamps();
}

void VehicleModel::Advance(double seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!(seconds > 0)) {
        return;
    }
    AdvancePhases(seconds);
    UpdateMotion(seconds);
    UpdateEngine();
    UpdateConsumption(seconds);
    UpdateTemperature(seconds);
    UpdateAxleLoads();
    UpdateHarvest(seconds);
    UpdateUnits(seconds);
    UpdateFaultEpisode(seconds);
    UpdateStatus();
    UpdateLamps();
}

// A long step may cross several phases, hence the loop. It ends because each phase lasts at least
// a second, so every pass uses up some of the time.
void VehicleModel::AdvancePhases(double seconds) {
    m_phaseTime += seconds;
    // Stopping lasts until the wheels stand still, whatever its nominal length.
    while (m_phaseTime >= m_phaseDuration && !(m_phase == Phase::Stopping && m_speed > 0)) {
        // The remainder counts towards the next phase: a 3.5-second step over the first 3 parked
        // seconds leaves 0.5 seconds spent in Unlocking.
        m_phaseTime -= m_phaseDuration;
        EnterPhase(Following(m_phase));
    }
}

// Draws a phase's choices once, on entry, so that the Update methods, which run at every step, see
// them unchanged.
void VehicleModel::EnterPhase(Phase phase) {
    m_phase = phase;
    m_phaseDuration = PhaseDuration(phase);
    switch (phase) {
        case Phase::Parked:
            StartParkedPhase();
            break;
        case Phase::Unlocking:
            m_lockedByRemote = false;
            break;
        case Phase::Boarding:
            m_passenger = m_random.Chance(0.4);
            m_trunkOpened = m_random.Chance(0.3);
            break;
        case Phase::KeyIn: {
            const int choice = m_random.Between(0, 9);
            // Draws below 7 give the usual ignition bit, 7 and 8 the alternate one, and anything
            // higher both at once.
            m_ignitionBits = choice < 7   ? status0::kIgnition
                             : choice < 9 ? status0::kIgnitionAlternate
                                          : status0::kIgnition | status0::kIgnitionAlternate;
            // The ambient temperature is fixed at construction, so a vehicle colder than 8 degrees
            // has its heating on in every drive; the random draw is then skipped.
            m_heatingWanted = m_ambientCelsius < 8.0 || m_random.Chance(0.3);
            break;
        }
        case Phase::Driving:
            m_highBeamWanted = m_random.Chance(0.5);
            // An expired countdown makes UpdateMotion pick a target speed on the first driving
            // step.
            m_secondsToNewTarget = 0;
            break;
        case Phase::Locking:
            m_lockedByRemote = true;
            break;
        default:
            break;
    }
}

double VehicleModel::PhaseDuration(Phase phase) {
    switch (phase) {
        case Phase::Parked:
            return m_random.Between(8, 15);
        case Phase::Boarding:
        case Phase::BulbCheck:
        case Phase::Buckling:
        case Phase::Leaving:
            return 3;
        case Phase::Driving:
            return m_harvester ? m_random.Between(60, 120) : m_random.Between(40, 90);
        case Phase::KeyIn:
        case Phase::Cranking:
        case Phase::Parking:
        case Phase::EngineOff:
        case Phase::IgnitionOff:
            return 2;
        default:
            // Unlocking, Stopping, KeyOut and Locking. For Stopping this is only a minimum, as
            // AdvancePhases also waits for the wheels. For the two lock phases it matches the
            // one-second window in which UpdateStatus reports an event.
            return 1;
    }
}

void VehicleModel::StartParkedPhase() {
    m_engineCoverChecked = m_random.Chance(0.25);
    // Needs a cover that stays shut, so a parked phase shows one or the other; the overall chance
    // is 0.75 times 0.35, about 26 percent.
    m_rearmSignalled = !m_engineCoverChecked && m_random.Chance(0.35);
    // Levels rise only here, between drives; while the engine runs they can only fall.
    if (m_state.fuelLevelPercent < 20.0) {
        m_state.fuelLevelPercent = m_random.Uniform(85.0, 99.0);
    }
    if (m_state.adBluePercent < 15.0) {
        m_state.adBluePercent = m_random.Uniform(85.0, 99.0);
    }
    // One draw loads all axles together, and the second gains the most. Half a load gives 7250,
    // 10000, 6600, 6600 and 6300 kg before the small spread added to each.
    const double cargo = m_random.Uniform(0.0, 1.0);
    m_cargoAxleKg = {6800.0 + 900.0 * cargo, 8500.0 + 3000.0 * cargo, 5200.0 + 2800.0 * cargo,
                     5200.0 + 2800.0 * cargo, 5000.0 + 2600.0 * cargo};
    for (double& load : m_cargoAxleKg) {
        load += m_random.Uniform(-150.0, 150.0);
    }
    // The same limit, 2 tonnes, lights the full-tank lamp, so a tank that showed full is emptied
    // at the next stop and a lesser load is carried into the next drive.
    if (m_grainTankTonnes >= 0.8 * kGrainTankTonnes) {
        m_grainTankTonnes = 0;  // unloaded while parked
    }
    m_grainYield = m_random.Uniform(6.0, 9.0);
}

// Relies on the enum order: Cranking, Buckling, Driving, Stopping and Parking.
bool VehicleModel::EngineRunning() const {
    return m_phase >= Phase::Cranking && m_phase <= Phase::Parking;
}

// Reaches one phase further than the engine at both ends, which gives the bulb check before the
// start and a moment with the engine off after it.
bool VehicleModel::IgnitionOn() const {
    return m_phase >= Phase::BulbCheck && m_phase <= Phase::EngineOff;
}

// The limit of 12 km/h lies between the harvester's working targets (3 to 10) and its road targets
// (15 to 25).
bool VehicleModel::Harvesting() const {
    return m_harvester && m_phase == Phase::Driving && m_speed > 0.5 && m_speed <= 12.0;
}

void VehicleModel::UpdateMotion(double seconds) {
    m_braking = false;
    if (m_phase == Phase::Driving) {
        m_secondsToNewTarget -= seconds;
        if (m_secondsToNewTarget <= 0) {
            m_secondsToNewTarget = m_random.Uniform(8.0, 20.0);
            if (m_harvester) {
                m_targetSpeed = m_random.Chance(0.2) ? m_random.Uniform(15.0, 25.0)
                                                     : m_random.Uniform(3.0, 10.0);
            } else {
                m_targetSpeed = m_random.Chance(0.2) ? m_random.Uniform(5.0, 20.0)
                                                     : m_random.Uniform(30.0, 92.0);
            }
        }
    } else {
        m_targetSpeed = 0;
    }
    const bool moving = m_phase == Phase::Driving || m_phase == Phase::Stopping;
    // Returns without writing speedKmh. Stopping ends only at a speed of 0, which has been
    // reported by then, and UpdateEngine writes the speed whenever the engine is off.
    if (!moving) {
        m_speed = 0;
        return;
    }
    if (m_speed < m_targetSpeed) {
        m_speed = std::min(m_targetSpeed, m_speed + m_random.Uniform(1.5, 3.5) * seconds);
    } else if (m_speed > m_targetSpeed) {
        // Easing off by 2 km/h or less does not count as braking, except when coming to a stop.
        // Judged before the speed drops, so the step that reaches the target can still count.
        m_braking = m_speed - m_targetSpeed > 2.0 || m_phase == Phase::Stopping;
        // The lower bound makes the speed land exactly on its target. AdvancePhases needs that,
        // since it holds Stopping until the speed is no longer above 0.
        m_speed = std::max(m_targetSpeed, m_speed - 4.0 * seconds);
    }
    m_state.speedKmh = static_cast<int>(std::lround(m_speed));
    // Uses the speed at the end of the step for the whole of it: 72 km/h for one second adds 0.02
    // km.
    m_state.mileageKm += m_speed * seconds / kSecondsPerHour;
}

void VehicleModel::UpdateEngine() {
    if (!EngineRunning()) {
        m_state.engineRpm = 0;
        m_state.speedKmh = static_cast<int>(std::lround(m_speed));
        return;
    }
    // Idle speed, kept when no case below applies, such as standing in Buckling or Parking.
    double rpm = m_random.Uniform(700.0, 760.0);
    if (m_phase == Phase::Cranking && m_phaseTime < 1.0) {
        rpm = m_random.Uniform(1050.0, 1200.0);
    } else if (Harvesting()) {
        rpm = m_random.Uniform(1950.0, 2100.0);
    } else if (m_speed > 0.5) {
        const double gearSpan = m_harvester ? 6.0 : 18.0;
        // Six equal gears, the top one open-ended. At 60 km/h with a span of 18 this is gear 4,
        // and the next line gives 800 + 60 * 1400 / 72, about 1967 rpm, give or take 25.
        const double gear = std::min(6.0, 1.0 + std::floor(m_speed / gearSpan));
        rpm = 800.0 + m_speed * 1400.0 / (gear * gearSpan) + m_random.Uniform(-25.0, 25.0);
    }
    m_state.engineRpm = static_cast<int>(std::lround(rpm));
}

void VehicleModel::UpdateConsumption(double seconds) {
    double litresPerHour = 0;
    if (EngineRunning()) {
        // Litres an hour; at 80 km/h a vehicle other than a harvester burns 8 + 28 = 36.
        litresPerHour = m_harvester ? (Harvesting() ? 38.0 : 14.0) : 8.0 + 0.35 * m_speed;
        m_state.lifeTimeHours += seconds / kSecondsPerHour;
    }
    const double litres = litresPerHour * seconds / kSecondsPerHour;
    m_state.fuelUsedLitres += litres;
    m_state.fuelLevelPercent =
        std::max(0.0, m_state.fuelLevelPercent - 100.0 * litres / m_state.fuelTankLitres);
    // AdBlue goes at 5 percent of the fuel volume: 0.1 litres of fuel take 0.005 litres, about
    // 0.008 percent of a 60-litre tank.
    m_state.adBluePercent =
        std::max(0.0, m_state.adBluePercent - 100.0 * 0.05 * litres / m_state.adBlueTankLitres);
}

void VehicleModel::UpdateTemperature(double seconds) {
    const double target = EngineRunning() ? kWarmEngineCelsius : m_ambientCelsius;
    const double timeConstant = EngineRunning() ? 90.0 : 900.0;
    // Closes a share of the gap that depends on elapsed time alone, so two half-second steps equal
    // one of a second. Warming from 8 degrees reaches about 59 after 90 seconds; cooling is ten
    // times slower.
    m_state.temperatureCelsius +=
        (target - m_state.temperatureCelsius) * (1.0 - std::exp(-seconds / timeConstant));
}

void VehicleModel::UpdateAxleLoads() {
    const bool moving = m_speed > 0.5;
    for (std::size_t axle = 0; axle < m_cargoAxleKg.size(); ++axle) {
        // Starts from the parked load each time, never from the last reported one, so the jitter
        // and the braking shift do not pile up.
        double load = m_cargoAxleKg[axle];
        if (moving) {
            load *= 1.0 + m_random.Uniform(-0.015, 0.015);
        }
        if (m_braking) {
            // Braking moves weight forward: 7250 kg on the first axle reads 7540, and 10000 kg on
            // the second reads 9850.
            load *= axle == 0 ? 1.04 : 0.985;
        }
        m_state.axleLoadKg[axle] = load;
    }
}

void VehicleModel::UpdateHarvest(double seconds) {
    if (!m_harvester) {
        return;
    }
    // Drifts even when no grain is being cut; the clamp keeps the random walk within 11 to 24
    // percent.
    m_state.grainMoisturePercent = std::clamp(
        m_state.grainMoisturePercent + m_random.Uniform(-0.05, 0.05) * seconds, 11.0, 24.0);
    if (!Harvesting()) {
        return;
    }
    // Speed in metres an hour times the header width, over 10000 square metres a hectare: 6 km/h
    // covers 5.4 hectares an hour, or 0.0015 in a second.
    const double hectares =
        m_speed * 1000.0 * kHeaderWidthMetres / 10000.0 * seconds / kSecondsPerHour;
    m_state.harvestHours += seconds / kSecondsPerHour;
    m_state.harvestedHectares += hectares;
    // An average over the whole life, not the current rate. The hours start at 50 or more, so the
    // divisor is not zero.
    m_state.harvestEfficiency = m_state.harvestedHectares / m_state.harvestHours;
    m_state.grainTonnes += hectares * m_grainYield;
    m_grainTankTonnes += hectares * m_grainYield;
}

// The two countdowns run independently, so the units can differ between fuel and AdBlue. Each
// flips at most once per call, however long the step.
void VehicleModel::UpdateUnits(double seconds) {
    m_secondsToFuelUnitSwitch -= seconds;
    if (m_secondsToFuelUnitSwitch <= 0) {
        m_state.fuelLevelInLitres = !m_state.fuelLevelInLitres;
        m_secondsToFuelUnitSwitch = m_random.Uniform(20.0, 60.0);
    }
    m_secondsToAdBlueUnitSwitch -= seconds;
    if (m_secondsToAdBlueUnitSwitch <= 0) {
        m_state.adBlueInLitres = !m_state.adBlueInLitres;
        m_secondsToAdBlueUnitSwitch = m_random.Uniform(20.0, 60.0);
    }
}

void VehicleModel::UpdateFaultEpisode(double seconds) {
    if (m_faultActive) {
        m_faultSecondsLeft -= seconds;
        // Switching off the ignition ends a fault early; otherwise it may outlast Driving.
        m_faultActive = m_faultSecondsLeft > 0 && IgnitionOn();
        return;
    }
    // Scaled by the step to about 4 percent a second, so a half-second step has a 2 percent
    // chance; the cap matters from 25 seconds up.
    if (m_phase == Phase::Driving && m_random.Chance(std::min(1.0, 0.04 * seconds))) {
        m_faultActive = true;
        m_faultLamp = kFaultLamps[m_random.Next() % std::size(kFaultLamps)];
        m_faultSecondsLeft = m_random.Uniform(5.0, 15.0);
    }
}

void VehicleModel::UpdateStatus() {
    const bool firstSecond = m_phaseTime < 1.0;
    std::uint8_t s0 = 0;
    if (m_lockedByRemote) {
        s0 |= status0::kClosedByRemote | status0::kFactoryAlarm;
    }
    // The key goes in one phase before the ignition comes on and stays one phase after it goes
    // off.
    if (m_phase >= Phase::KeyIn && m_phase <= Phase::IgnitionOff) {
        s0 |= status0::kKeyInserted;
    }
    if (IgnitionOn()) {
        s0 |= m_ignitionBits;
    }

    std::uint8_t s1 = 0;
    const bool doorsOpen = m_phase == Phase::Boarding || m_phase == Phase::Leaving;
    if (doorsOpen) {
        s1 |= status1::kDriverDoor;
        if (m_passenger) {
            s1 |= status1::kOtherDoors;
        }
    }
    if (m_phase == Phase::Boarding && m_trunkOpened) {
        s1 |= status1::kTrunkCover;
    }
    // The first parked phase ends at 3 seconds, so the cover shows open there for at most one
    // second instead of four.
    const bool coverCheck =
        m_phase == Phase::Parked && m_engineCoverChecked && m_phaseTime >= 2.0 && m_phaseTime < 6.0;
    if (coverCheck) {
        s1 |= status1::kEngineCover;
    }
    const bool handBrake = m_phase < Phase::Driving || m_phase >= Phase::Parking;
    if (handBrake) {
        s1 |= status1::kHandBrake;
    }
    // The second condition keeps the pedal pressed once the vehicle has stopped and m_braking no
    // longer gets set.
    if (m_braking || (m_phase == Phase::Stopping && m_speed <= 0.5)) {
        s1 |= status1::kFootBrake;
    }
    if (EngineRunning()) {
        s1 |= status1::kEngineWorking;
    }

    std::uint8_t code = event::kNone;
    // Events are tied to the first second of a phase, so a step that lands later in Boarding
    // reports none.
    if (firstSecond) {
        if (m_phase == Phase::Unlocking) {
            code = event::kRemoteUnlock;
        } else if (m_phase == Phase::Locking) {
            code = event::kRemoteLock;
        } else if (m_phase == Phase::Boarding && m_trunkOpened) {
            code = event::kRemoteTrunkOpen;
        }
    }
    // Cannot happen in the first parked phase, which is over when its time reaches 3 seconds.
    if (m_phase == Phase::Parked && m_rearmSignalled && m_phaseTime >= 3.0 && m_phaseTime < 4.0) {
        code = event::kRearmSignal;
    }
    m_state.status0 = s0;
    m_state.status1 = s1;
    m_state.eventCode = code;
}

void VehicleModel::UpdateLamps() {
    LampBytes lamps{};
    if (m_phase == Phase::BulbCheck) {
        lamps = {0x3F, 0xFF, 0x0F, 0x00};  // every warning lamp, so the driver sees they work
    }
    if (IgnitionOn()) {
        SetLamp(lamps, lamp::kSideLights, true);
        SetLamp(lamps, lamp::kLowBeam, true);
        // The harvester's limit of 18 km/h is above its harvesting speeds, so high beam and
        // threshing never show together.
        SetLamp(lamps, lamp::kHighBeam, m_highBeamWanted && m_speed > (m_harvester ? 18.0 : 65.0));
        if (m_phase == Phase::Cranking && m_state.temperatureCelsius < 20.0) {
            SetLamp(lamps, lamp::kGlowPlugs, true);
        }
        // Oil pressure and battery stay lit through the first second of Cranking, although
        // EngineRunning() is already true.
        const bool engineStopped =
            !EngineRunning() || (m_phase == Phase::Cranking && m_phaseTime < 1.0);
        if (engineStopped) {
            SetLamp(lamps, lamp::kOilPressure, true);
            SetLamp(lamps, lamp::kBattery, true);
        }
        const bool beltsOpen = m_phase <= Phase::Buckling;
        // The first belt closes one second into Buckling and the passenger's a second later, so
        // the two lamps go out in turn.
        SetLamp(lamps, lamp::kSeatBelt1,
                beltsOpen && !(m_phase == Phase::Buckling && m_phaseTime >= 1.0));
        SetLamp(lamps, lamp::kSeatBelt2,
                m_passenger && beltsOpen && !(m_phase == Phase::Buckling && m_phaseTime >= 2.0));
        if (m_state.fuelLevelPercent < 12.0) {
            SetLamp(lamps, lamp::kFuelReserve, true);
        }
        // Set under a condition, not by passing it as the last argument: false would clear a lamp
        // that the bulb check has just lit.
        if (m_heatingWanted && EngineRunning()) {
            SetLamp(lamps, lamp::kHeating, true);
        }
        if (m_faultActive) {
            SetLamp(lamps, m_faultLamp, true);
        }
    }
    m_state.lamps = lamps;

    std::uint8_t harvester = 0;
    if (m_harvester && IgnitionOn()) {
        if (Harvesting()) {
            harvester |= harvesterLamp::kThreshing;
        }
        // Stays lit for the rest of the drive, since the tank is emptied only when parked.
        if (m_grainTankTonnes >= 0.8 * kGrainTankTonnes) {
            harvester |= harvesterLamp::kGrainTankFull;
        }
    }
    m_state.harvesterLamps = harvester;
}

}  // namespace telvix::sim
