#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/display/DisplayOps.h"
#include "core/display/IndicatorTable.h"
#include "core/model/TelemetryListener.h"
#include "core/model/TelemetrySnapshot.h"
#include "core/protocol/MonotonicClock.h"

namespace telvix::core {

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
    // Takes on the state of an earlier moment (an event's snapshot) and shows it, as a viewer
    // that jumps in a recording needs; reception and the pulse timers go on as they are.
    void RestoreState(const TelemetrySnapshot& state);
    // A pulse timer fired.
    void OnTimer(int timerId);

    const IndicatorTable& Indicators() const;
    bool ModuleAsleep() const;
    int CrcErrors() const;
    bool HarvestActive() const;
    // The whole state as plain values.
    TelemetrySnapshot Snapshot() const;

    // Told of every accepted frame (with the state after it), rejected frame and reply, each
    // stamped with the clock's time when all its effects are done. Both must outlive their
    // registration; ClearListener ends it. Without a listener no event or snapshot is built.
    void SetListener(TelemetryListener& listener, MonotonicClock& clock);
    void ClearListener();
    // Number of bytes in the receive buffer, that is where the next byte is stored (at most
    // 264 of its 300 bytes are ever used).
    std::size_t ReceiveWriteOffset() const;

  private:
    class Pipeline;
    std::unique_ptr<Pipeline> m_pipeline;
};

}  // namespace telvix::core
