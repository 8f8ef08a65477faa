/*
 * Keeps the displayed telemetry as plain values and writes each change to the window as it is
 * made. Reset and restore both set the harvest group first, then the fields, flags and counters,
 * and end with one full redraw. CopyTo and Restore are counterparts: what the first writes into a
 * snapshot, the second puts back and shows. Only a pending harvest activation request stays out of
 * that exchange.
 */
#include "core/display/DisplayState.h"

#include <array>
#include <cstddef>
#include <string>
#include <utility>

#include "core/display/ControlIds.h"
#include "core/display/FieldLayouts.h"
#include "core/display/HarvestGroup.h"

namespace telvix::core {

namespace {

// The main fields in the order the reset sets them; the AdBlue level comes after the program
// read-back and the CRC count.
constexpr std::array<TelemetryField, 12> kMainFieldsOnReset{
    TelemetryField::Speed,       TelemetryField::FuelConsumption, TelemetryField::FuelLevel,
    TelemetryField::Tacho,       TelemetryField::LifeTime,        TelemetryField::Mileage,
    TelemetryField::Temperature, TelemetryField::Axle1Weight,     TelemetryField::Axle2Weight,
    TelemetryField::Axle3Weight, TelemetryField::Axle4Weight,     TelemetryField::Axle5Weight};

// The label the decoder sets beside a level field for its unit.
void ShowUnitLabel(DisplayOps& display, TelemetryField field, LevelUnit unit) {
    // A level field has one row for each unit, so field and unit must both match: FuelLevel with
    // Litres passes over the 'G' row and stops at 'R', which gives "Fuel Level [l]". A field
    // without a unit label matches no row and nothing is set.
    for (const NumericLayout& layout : kNumericLayouts) {
        if (layout.field == field && layout.unitLabelId != 0 && layout.unit == unit) {
            display.SetText(layout.unitLabelId, layout.unitText);
            return;
        }
    }
}

}  // namespace

void DisplayState::Restore(DisplayOps& display, const TelemetrySnapshot& state) {
    // A request still pending belongs to the state being replaced; left set, it would switch the
    // harvest group to active at the next take.
    m_bHarvestEnable = 0;
    m_bHarvestActive = state.harvestActive ? 1 : 0;
    // This has to come before the field loop: either call empties the five harvest figures and
    // sets their looks, so run later it would wipe the restored values.
    if (state.harvestActive) {
        ShowHarvestGroupActive(display, m_fields);
    } else {
        ShowHarvestGroupInactive(display, m_fields);
    }
    for (std::size_t i = 0; i < kTelemetryFieldCount; ++i) {
        const auto field = static_cast<TelemetryField>(i);
        m_fields.ShowLook(display, field, state.fields[i].look);
        m_fields.ShowText(display, field, state.fields[i].text.View());
    }
    const std::array<std::pair<TelemetryField, LevelUnit>, 2> levels{
        {{TelemetryField::FuelLevel, state.fuelLevelUnit},
         {TelemetryField::AdBlueLevel, state.adBlueLevelUnit}}};
    for (const auto& [field, unit] : levels) {
        m_fields.SetLevelUnit(field, unit);
        // A label never set shows the percent unit already; one set was set with its field.
        if (unit != LevelUnit::Percent || !state.Field(field).text.Empty()) {
            ShowUnitLabel(display, field, unit);
        }
    }
    for (std::size_t i = 0; i < kLedCount; ++i) {
        // Flags come back as 0 or 1, because CopyTo keeps only whether each was non-zero.
        m_indicators[static_cast<Led>(i)] = state.leds[i] ? 1 : 0;
    }
    for (std::size_t i = 0; i < kLampCount; ++i) {
        m_indicators[static_cast<Lamp>(i)] = state.lamps[i] ? 1 : 0;
    }
    m_nCrcErrors = state.crcErrors;
    display.SetText(ids::kCrcErrors, std::to_string(m_nCrcErrors));
    // An unchanged read-back is not written to its control again.
    if (!(state.programReadback == m_programReadback)) {
        ShowProgramReadback(display, state.programReadback.View());
    }
    // The flags above were changed without any call to the display, so this redraw is what brings
    // the indicators up to date.
    display.InvalidateAll();
}

void DisplayState::ResetDisplay(DisplayOps& display) {
    m_bHarvestEnable = 0;
    m_bHarvestActive = 0;
    // Covers the five harvest figures; the twelve main fields and the AdBlue level follow below,
    // which makes up all 18 fields of kFieldControls.
    ShowHarvestGroupInactive(display, m_fields);
    m_indicators.ClearLeds();
    for (TelemetryField field : kMainFieldsOnReset) {
        m_fields.ShowLook(display, field, FieldLook::Ok);
    }
    // The program read-back gets its background here but keeps its text.
    display.SetBackColor(ids::kProgramReadback, kWhite);
    display.SetBackColor(ids::kCrcErrors, kWhite);
    m_fields.ShowLook(display, TelemetryField::AdBlueLevel, FieldLook::Ok);
    for (TelemetryField field : kMainFieldsOnReset) {
        m_fields.ShowText(display, field, "");
    }
    display.SetText(ids::kCrcErrors, "0");
    m_fields.ShowText(display, TelemetryField::AdBlueLevel, "");
    m_indicators.ClearLamps();
    m_nCrcErrors = 0;
    // Every indicator is drawn again from its cleared flag.
    display.InvalidateAll();
}

void DisplayState::CountCrcError(DisplayOps& display) {
    ++m_nCrcErrors;
    display.SetText(ids::kCrcErrors, std::to_string(m_nCrcErrors));
}

void DisplayState::ShowProgramReadback(DisplayOps& display, std::string_view digits) {
    m_programReadback.Assign(digits);
    display.SetText(ids::kProgramReadback, digits);
}

// Returns true once for each raised request, however often it was raised before being taken. Only
// the two flags change here; showing the group as active is left to the caller.
bool DisplayState::TakeHarvestActivationRequest() {
    if (m_bHarvestEnable == 0) {
        return false;
    }
    m_bHarvestEnable = 0;
    m_bHarvestActive = 1;
    return true;
}

// Writes over every part of the snapshot that Restore reads, so one snapshot can be refilled again
// and again without keeping anything from an earlier event.
void DisplayState::CopyTo(TelemetrySnapshot& snapshot) const {
    m_fields.CopyTo(snapshot);
    snapshot.harvestActive = HarvestActive();
    for (std::size_t i = 0; i < kLedCount; ++i) {
        snapshot.leds[i] = m_indicators[static_cast<Led>(i)] != 0;
    }
    for (std::size_t i = 0; i < kLampCount; ++i) {
        snapshot.lamps[i] = m_indicators[static_cast<Lamp>(i)] != 0;
    }
    snapshot.crcErrors = m_nCrcErrors;
    snapshot.programReadback = m_programReadback;
}

}  // namespace telvix::core
