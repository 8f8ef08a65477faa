/*
 * Keeps each value field's text and look while passing the same change to the display, so a
 * snapshot can be filled without asking the controls. Text and look are set by separate calls, and
 * the numeric value is not stored but worked out from both at each copy.
 */
#include "core/display/ValueFields.h"

#include <cstddef>

#include "core/display/Colors.h"
#include "core/display/FieldControls.h"
#include "core/display/HarvestGroup.h"
#include "core/model/DecimalValue.h"

namespace telvix::core {

namespace {

Color BackgroundOf(FieldLook look) {
    switch (look) {
        case FieldLook::Malformed:
            return kRed;
        case FieldLook::Inactive:
            return kGrey;
        case FieldLook::Ok:
            break;
    }
    return kWhite;
}

}  // namespace

// The harvest group starts inactive, as the window's reset shows it.
ValueFields::ValueFields() {
    for (TelemetryField field : kHarvestFigures) {
        // Only the kept look is set; no display is told at this point.
        At(field).look = FieldLook::Inactive;
    }
}

void ValueFields::ShowText(DisplayOps& display, TelemetryField field, std::string_view text) {
    At(field).text.Assign(text);
    display.SetText(ControlOf(field), text);
}

void ValueFields::ShowLook(DisplayOps& display, TelemetryField field, FieldLook look) {
    At(field).look = look;
    display.SetBackColor(ControlOf(field), BackgroundOf(look));
}

// For a field other than the two levels the call changes nothing.
void ValueFields::SetLevelUnit(TelemetryField field, LevelUnit unit) {
    if (field == TelemetryField::FuelLevel) {
        m_fuelLevelUnit = unit;
    } else if (field == TelemetryField::AdBlueLevel) {
        m_adBlueLevelUnit = unit;
    }
}

void ValueFields::CopyTo(TelemetrySnapshot& snapshot) const {
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const Field& field = m_fields[i];
        // A text of "12.5" gives 12.5 with the look Ok, but no value when Malformed or Inactive.
        snapshot.fields[i] = {field.text, field.look, FieldValue(field.text.View(), field.look)};
    }
    snapshot.fuelLevelUnit = m_fuelLevelUnit;
    snapshot.adBlueLevelUnit = m_adBlueLevelUnit;
}

}  // namespace telvix::core
