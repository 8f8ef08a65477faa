#pragma once

#include <functional>
#include <string>
#include <utility>

#include "cli/LiveLink.h"
#include "cli/OwnerLoop.h"
#include "core/model/LinkEvent.h"
#include "core/protocol/MonotonicClock.h"
#include "serial/discovery/UdevPortNameSource.h"
#include "serial/link/LinkHealth.h"
#include "serial/link/LinkMessageGate.h"
#include "serial/link/Reconnector.h"

namespace telvix::cli {

// Watches a LiveLink for the monitor: tells `events` of connected, lost, waiting, stale and
// receiving as they happen, and with reconnection on, waits for a lost device and reopens it.
// Its health wants the reception events (Health()); the link must report failures through
// `gate`.
class LinkWatch {
  public:
    // How often a waiting link looks for its device and silence is checked.
    static constexpr std::chrono::milliseconds kCheckPeriod{250};
    // How often silence is checked otherwise: it is told in whole seconds, so an idle monitor
    // wakes once a second for it.
    static constexpr std::chrono::milliseconds kQuietCheckPeriod{1000};

    LinkWatch(OwnerLoop& loop, LiveLink& link, serial::LinkMessageGate& gate,
              core::LinkEventListener& events, core::MonotonicClock& clock, bool reconnect);
    ~LinkWatch();
    LinkWatch(const LinkWatch&) = delete;
    LinkWatch& operator=(const LinkWatch&) = delete;

    // Before the link opens `portName`: the device to keep.
    void Started(const std::string& portName);
    // Called at every connection, the first and each one after a wait.
    void SetOnConnected(std::function<void()> onConnected) {
        m_onConnected = std::move(onConnected);
    }
    core::TelemetryListener& Health() { return m_health; }

    // The device went away and nothing waits for it: the monitor is done.
    bool DeviceGone() const { return m_reconnector.Gone(); }

  private:
    void OnState(serial::LinkState state);
    void OnCheck();
    // Checks at the period the link's state asks for.
    void ScheduleChecks();

    OwnerLoop& m_loop;
    core::LinkEventListener& m_events;
    core::MonotonicClock& m_clock;
    serial::UdevPortNameSource m_ports;
    serial::Reconnector m_reconnector;
    serial::LinkHealth m_health;
    std::function<void()> m_onConnected;
    std::chrono::milliseconds m_checkPeriod{0};
};

}  // namespace telvix::cli
