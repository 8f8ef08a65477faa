#pragma once

#include <cstdint>

#include "core/TelemetryMonitor.h"
#include "replay/TimedDisplay.h"
#include "replay/TimerWheel.h"

namespace telvix::cli {

// The window's reception and display logic with running timers, fed live from the port: a
// display in memory whose pulse timers fire on the owner loop, and the monitor, reset as the
// window resets it for a new connection.
class LiveDecoder {
  public:
    explicit LiveDecoder(replay::TimerWheel& timers);
    ~LiveDecoder();
    LiveDecoder(const LiveDecoder&) = delete;
    LiveDecoder& operator=(const LiveDecoder&) = delete;

    // One byte from the port.
    void OnByte(std::uint8_t byte);

    core::TelemetryMonitor& Monitor() { return m_monitor; }
    const core::TelemetryMonitor& Monitor() const { return m_monitor; }
    const core::MemoryDisplay& Display() const { return m_display; }

  private:
    replay::TimedDisplay m_display;
    core::TelemetryMonitor m_monitor;
};

}  // namespace telvix::cli
