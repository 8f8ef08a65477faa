#pragma once

#include <cstdint>

#include "display/DisplayOps.h"
#include "display/IndicatorTable.h"

namespace telvix {

// The protocol and display logic behind the main window: frame reception with its CRC check,
// the display state, the telemetry decoder and the indicator flags with their pulse timers.
// It owns that state and reaches the window only through DisplayOps. The window (and the
// command-line tool) owns one and forwards the byte, timer and reset events to it.
class TelemetryMonitor {
public:
    explicit TelemetryMonitor(DisplayOps& display);
    ~TelemetryMonitor();
    TelemetryMonitor(const TelemetryMonitor&) = delete;
    TelemetryMonitor& operator=(const TelemetryMonitor&) = delete;

    // One reception step for a byte from the link.
    void OnByteReceived(std::uint8_t byte);
    // Back to the initial display state (start-up and every Start).
    void ResetDisplay();
    // Next stored byte goes to the start of the receive buffer (start-up only).
    void ResetReceivePosition();
    // A pulse timer fired.
    void OnTimer(int timerId);

    const IndicatorTable& Indicators() const;
    bool ModuleAsleep() const;
    int CrcErrors() const;
    bool HarvestActive() const;
};

}  // namespace telvix
