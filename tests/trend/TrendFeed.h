#pragma once

#include <chrono>
#include <string_view>

#include "core/TelemetryMonitor.h"
#include "core/display/MemoryDisplay.h"
#include "core/protocol/MonotonicClock.h"
#include "core/protocol/TelemetryFrame.h"

namespace telvix::test {

// A clock the test sets.
class SetClock final : public core::MonotonicClock {
  public:
    std::chrono::nanoseconds Now() override { return now; }
    std::chrono::nanoseconds now{};
};

// The real reception and decoding, telling `listener` each event at the times the test sets.
class TrendFeed {
  public:
    explicit TrendFeed(core::TelemetryListener& listener) : m_monitor(m_display) {
        m_monitor.ResetDisplay();
        m_monitor.ResetReceivePosition();
        m_monitor.SetListener(listener, m_clock);
    }
    ~TrendFeed() { m_monitor.ClearListener(); }

    void Frame(std::chrono::nanoseconds at, std::string_view text) {
        Bytes(at, core::EncodeTelemetryFrame(text));
    }
    // A frame whose CRC trailer does not match.
    void BadFrame(std::chrono::nanoseconds at, std::string_view text) {
        Bytes(at, std::string(text) + "Z0000");
    }
    void Bytes(std::chrono::nanoseconds at, std::string_view bytes) {
        m_clock.now = at;
        for (char byte : bytes) {
            m_monitor.OnByteReceived(static_cast<std::uint8_t>(byte));
        }
    }
    core::TelemetryMonitor& Monitor() { return m_monitor; }

  private:
    core::MemoryDisplay m_display;
    core::TelemetryMonitor m_monitor;
    SetClock m_clock;
};

}  // namespace telvix::test
