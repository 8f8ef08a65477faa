/*
 * Decodes hexadecimal pairs of telemetry fields into bytes and looks up their bits in constant
 * tables that name the LED or lamp for each. SetLed and SetLamp store a changed flag in the shared
 * indicator table and request a redraw of that indicator alone, so repeated frames with the same
 * state cost no repaint. The last status byte is a code rather than a set of bits: it can light an
 * LED and start a timer, and OnTimer must then be called with that timer's identifier to put the
 * LED out.
 */
#include "core/display/StatusFlags.h"

#include <array>
#include <cstddef>

#include "core/display/ControlIds.h"
#include "core/display/FieldShape.h"
#include "core/display/IndicatorRect.h"

namespace telvix::core {

namespace {

// The index counts decoded bytes, not characters of the field. It must stay below the number of
// bytes read for that field, because the lookups do not check it.
struct BitEntry {
    std::size_t byteIndex;
    std::uint8_t mask;
};

struct LedBit {
    Led led;
    BitEntry bit;
};

struct LampBit {
    Lamp lamp;
    BitEntry bit;
};

struct PulseEntry {
    Led led;
    std::uint8_t code;
    int timerId;
};

// Either bit is enough: a first byte of 0x01, 0x10 or 0x11 means ignition on.
constexpr std::uint8_t kIgnitionBits = 0x11;
constexpr std::uint8_t kAsleepCode = 7;

// Status byte 0 after the ignition, then status byte 1, in the order the flags are set.
constexpr std::array<LedBit, 10> kStatusBits{{
    {Led::FactoryAlarm, {0, 0x02}},
    {Led::ClosedByRemote, {0, 0x04}},
    {Led::KeyInserted, {0, 0x08}},
    {Led::DriverDoor, {1, 0x01}},
    {Led::OtherDoors, {1, 0x02}},
    {Led::TrunkCover, {1, 0x04}},
    {Led::EngineCover, {1, 0x08}},
    {Led::HandBrake, {1, 0x10}},
    {Led::FootBrake, {1, 0x20}},
    {Led::EngineWorking, {1, 0x40}},
}};

// Event codes of status byte 2 that light an LED for one pulse, in the order they are set.
constexpr std::array<PulseEntry, 4> kPulses{{
    {Led::RearmSignal, 4, ids::kTimerRearmSignal},
    {Led::RemoteTrunkOpen, 3, ids::kTimerRemoteTrunkOpen},
    {Led::RemoteUnlock, 2, ids::kTimerRemoteUnlock},
    {Led::RemoteLock, 1, ids::kTimerRemoteLock},
}};

constexpr std::array<LampBit, 23> kLampBits{{
    {Lamp::Stop, {0, 0x01}},
    {Lamp::OilPressure, {0, 0x02}},
    {Lamp::CoolantTemperature, {0, 0x04}},
    {Lamp::BrakeSystem, {0, 0x08}},
    {Lamp::Battery, {0, 0x10}},
    {Lamp::Airbag, {0, 0x20}},
    {Lamp::CheckEngine, {1, 0x01}},
    {Lamp::BulbFailure, {1, 0x02}},
    {Lamp::TyrePressure, {1, 0x04}},
    {Lamp::BrakePads, {1, 0x08}},
    {Lamp::Warning, {1, 0x10}},
    {Lamp::Abs, {1, 0x20}},
    {Lamp::FuelReserve, {1, 0x40}},
    {Lamp::Heating, {1, 0x80}},
    {Lamp::Stability, {2, 0x01}},
    {Lamp::GlowPlugs, {2, 0x02}},
    {Lamp::ParticleFilter, {2, 0x04}},
    {Lamp::Epc, {2, 0x08}},
    {Lamp::SideLights, {2, 0x10}},
    {Lamp::LowBeam, {2, 0x20}},
    {Lamp::HighBeam, {2, 0x40}},
    {Lamp::SeatBelt1, {3, 0x80}},
    {Lamp::SeatBelt2, {3, 0x40}},
}};

constexpr std::array<LampBit, 2> kHarvesterLampBits{{
    {Lamp::HarvestLamp1, {0, 0x01}},
    {Lamp::HarvestLamp2, {0, 0x02}},
}};

// Warning lamps go dark with the ignition; lights and harvester lamps keep their state.
constexpr std::array<Lamp, 20> kClearedAtIgnitionOff{
    Lamp::Abs,         Lamp::CheckEngine, Lamp::Airbag,       Lamp::Battery,
    Lamp::OilPressure, Lamp::Warning,     Lamp::FuelReserve,  Lamp::CoolantTemperature,
    Lamp::BrakeSystem, Lamp::BulbFailure, Lamp::TyrePressure, Lamp::BrakePads,
    Lamp::Stop,        Lamp::Stability,   Lamp::GlowPlugs,    Lamp::ParticleFilter,
    Lamp::Epc,         Lamp::SeatBelt1,   Lamp::SeatBelt2,    Lamp::Heating};

// Each byte takes two characters, so a status field is read at positions 1 to 6, a lamp field at 1
// to 8 and a harvester lamp field at 2 and 3.
constexpr std::size_t kStatusBytes = 3;
constexpr std::size_t kLampBytes = 4;
constexpr std::size_t kHarvesterLampBytes = 1;

// The hexadecimal byte pairs of a field, from firstPosition on. Positions past the stored frame
// read as NUL, so no input can make a step read outside it.
template <std::size_t Count>
std::array<std::uint8_t, Count> ReadHexBytes(std::span<const std::uint8_t> field,
                                             std::size_t firstPosition) {
    const auto charAt = [field](std::size_t position) {
        return position < field.size() ? static_cast<char>(field[position]) : '\0';
    };
    std::array<std::uint8_t, Count> bytes{};
    for (std::size_t i = 0; i < Count; ++i) {
        const std::size_t position = firstPosition + 2 * i;
        bytes[i] = HexPairToByte(charAt(position), charAt(position + 1));
    }
    return bytes;
}

}  // namespace

// Both objects are held by reference and must outlive this one.
StatusFlags::StatusFlags(DisplayOps& display, IndicatorTable& indicators)
    : m_display(display), m_indicators(indicators) {}

bool StatusFlags::SetLed(Led led, bool on) {
    // Compared as on or off, so a flag holding some other non-zero value already counts as on and
    // is left as it is.
    if ((m_indicators[led] != 0) == on) {
        return false;
    }
    m_indicators[led] = on ? 1 : 0;
    m_display.InvalidateRect(IndicatorRect(m_display, led));
    return true;
}

void StatusFlags::SetLamp(Lamp lamp, bool on) {
    if ((m_indicators[lamp] != 0) == on) {
        return;
    }
    m_indicators[lamp] = on ? 1 : 0;
    m_display.InvalidateRect(IndicatorRect(m_display, lamp));
}

// Decoded bytes 0x13, 0x01 and 0x07 turn on Ignition, FactoryAlarm, DriverDoor and ModuleAsleep,
// and turn off the other status LEDs.
void StatusFlags::ApplyStatusField(std::span<const std::uint8_t> field) {
    const auto status = ReadHexBytes<kStatusBytes>(field, 1);
    const bool ignitionOn = (status[0] & kIgnitionBits) != 0;
    // SetLed comes first in the condition because it must run for either state. The lamps are
    // cleared only on the change from on to off; while the ignition stays off, a later lamp field
    // can light them again and they remain lit.
    if (SetLed(Led::Ignition, ignitionOn) && !ignitionOn) {
        ClearLampsAfterIgnitionOff();
    }
    for (const LedBit& entry : kStatusBits) {
        SetLed(entry.led, (status[entry.bit.byteIndex] & entry.bit.mask) != 0);
    }
    ApplyEventCode(status[2]);
}

// The code is compared as a whole value, so at most one of these LEDs is on afterwards. Code 7
// lights ModuleAsleep without a timer, and that LED stays on until another code arrives.
void StatusFlags::ApplyEventCode(std::uint8_t code) {
    SetLed(Led::ModuleAsleep, code == kAsleepCode);
    for (const PulseEntry& pulse : kPulses) {
        const bool on = code == pulse.code;
        // A code repeated while its LED is lit does not restart the timer, so the pulse is not
        // prolonged. Once OnTimer has cleared the flag, the same code in the next status field
        // starts a new pulse.
        if ((m_indicators[pulse.led] != 0) == on) {
            continue;
        }
        // Started on every change, the change to off included.
        m_display.StartTimer(pulse.timerId, ids::kPulsePeriodMs);
        m_indicators[pulse.led] = on ? 1 : 0;
        m_display.InvalidateRect(IndicatorRect(m_display, pulse.led));
    }
}

// Cleared without the change rule, and redrawn as one area rather than twenty.
void StatusFlags::ClearLampsAfterIgnitionOff() {
    for (Lamp lamp : kClearedAtIgnitionOff) {
        m_indicators[lamp] = 0;
    }
    // Requested even when all these lamps were already dark.
    m_display.InvalidateRect(UnionOfLampRects(m_display, kClearedAtIgnitionOff));
}

void StatusFlags::ApplyLampField(std::span<const std::uint8_t> field) {
    const auto lamps = ReadHexBytes<kLampBytes>(field, 1);
    for (const LampBit& entry : kLampBits) {
        SetLamp(entry.lamp, (lamps[entry.bit.byteIndex] & entry.bit.mask) != 0);
    }
}

void StatusFlags::ApplyHarvesterLampField(std::span<const std::uint8_t> field) {
    // Reading starts at position 2 because this field begins with two letters.
    const auto lamps = ReadHexBytes<kHarvesterLampBytes>(field, 2);
    for (const LampBit& entry : kHarvesterLampBits) {
        SetLamp(entry.lamp, (lamps[entry.bit.byteIndex] & entry.bit.mask) != 0);
    }
}

void StatusFlags::OnTimer(int timerId) {
    for (const PulseEntry& pulse : kPulses) {
        if (pulse.timerId == timerId) {
            // The timer was started with a period, so it has to be stopped here for the pulse to
            // end after one tick.
            m_display.StopTimer(timerId);
            // Written directly instead of through SetLed, so the redraw is requested even if the
            // LED is already dark, as it is when the change to off started the timer.
            m_indicators[pulse.led] = 0;
            m_display.InvalidateRect(IndicatorRect(m_display, pulse.led));
            return;
        }
    }
}

}  // namespace telvix::core
