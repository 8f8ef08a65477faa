#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/display/DisplayOps.h"
#include "core/display/DisplayState.h"
#include "core/display/FieldLayouts.h"
#include "core/display/StatusFlags.h"

namespace telvix::core {

// Turns one accepted telemetry frame into display updates: splits it into blank-separated
// fields and routes each by its letter to a value field, a unit label, the harvest group or
// the indicator flags.
class TelemetryDecoder {
  public:
    TelemetryDecoder(DisplayOps& display, DisplayState& state, StatusFlags& flags);

    // frame: the stored frame from its "S" up to and including the NUL appended after CR LF.
    // Only fields followed by a blank are handled; the trailer after the last blank is not.
    void DecodeTelemetry(std::span<const std::uint8_t> frame);

  private:
    void HandleField(std::span<const std::uint8_t> frame, std::size_t start, std::size_t end);
    void HandleHarvesterField(std::span<const std::uint8_t> frame, std::size_t start,
                              std::size_t end);
    // valueStart: index of the byte before the value (letter or second letter).
    void ShowNumeric(std::span<const std::uint8_t> frame, std::size_t valueStart, std::size_t end,
                     const NumericLayout& layout);

    DisplayOps& m_display;
    DisplayState& m_state;
    StatusFlags& m_flags;
};

}  // namespace telvix::core
