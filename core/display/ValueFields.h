#pragma once

#include <array>
#include <string_view>

#include "core/display/DisplayOps.h"
#include "core/model/TelemetrySnapshot.h"

namespace telvix::core {

// The texts, looks and level units of the value fields as the decoder and the reset set them.
// Every change goes to the window through DisplayOps and is kept here, so the state can be
// reported without asking the window.
class ValueFields {
  public:
    ValueFields();

    // Sets the field's text (one SetText).
    void ShowText(DisplayOps& display, TelemetryField field, std::string_view text);
    // Sets the field's background for the look (one SetBackColor).
    void ShowLook(DisplayOps& display, TelemetryField field, FieldLook look);
    // The unit of a level field; the decoder sets the label text beside it.
    void SetLevelUnit(TelemetryField field, LevelUnit unit);

    // Texts and looks with their numeric values, and the units, into a snapshot.
    void CopyTo(TelemetrySnapshot& snapshot) const;

  private:
    struct Field {
        ValueText text;
        FieldLook look = FieldLook::Ok;
    };

    Field& At(TelemetryField field) { return m_fields[static_cast<std::size_t>(field)]; }

    std::array<Field, kTelemetryFieldCount> m_fields{};
    LevelUnit m_fuelLevelUnit = LevelUnit::Percent;
    LevelUnit m_adBlueLevelUnit = LevelUnit::Percent;
};

}  // namespace telvix::core
