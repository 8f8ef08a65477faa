#pragma once

#include <cstdint>
#include <span>

#include "core/display/DisplayOps.h"
#include "core/display/IndicatorTable.h"

namespace telvix::core {

// Turns the bit-coded telemetry fields (status "S", lamps "P", harvester lamps "WA") into
// indicator flags, requests a redraw of every indicator whose flag changed, runs the 500 ms
// remote-control pulses and clears the dashboard lamps when the ignition goes off.
class StatusFlags {
  public:
    StatusFlags(DisplayOps& display, IndicatorTable& indicators);

    // Each step gets its field from the letter (the "W" for harvester lamps) to the end of the
    // stored frame and reads fixed positions in it; a short field reads the bytes after it.
    void ApplyStatusField(std::span<const std::uint8_t> field);
    void ApplyLampField(std::span<const std::uint8_t> field);
    void ApplyHarvesterLampField(std::span<const std::uint8_t> field);

    // Ends a pulse: timers 200, 300, 400 and 500; any other identifier is ignored.
    void OnTimer(int timerId);

  private:
    // The change rule: returns whether the flag changed (and its redraw was requested).
    bool SetLed(Led led, bool on);
    void SetLamp(Lamp lamp, bool on);
    void ClearLampsAfterIgnitionOff();
    void ApplyEventCode(std::uint8_t code);

    DisplayOps& m_display;
    IndicatorTable& m_indicators;
};

}  // namespace telvix::core
