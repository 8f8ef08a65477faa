#pragma once

#include <optional>
#include <string>

#include "core/model/LinkEvent.h"
#include "core/protocol/MonotonicClock.h"
#include "serial/discovery/DeviceIdentity.h"
#include "serial/discovery/PortNameSource.h"
#include "serial/link/LinkMessageGate.h"
#include "serial/link/LinkSession.h"
#include "serial/port/PortSettings.h"

namespace telvix::serial {

// Keeps a link to one device across unplugging: when the connected device goes away or a read
// fails, it tells of the loss and, when reconnection is on, waits for a device with the same
// identity (see DeviceIdentity) and starts the session on it, under whatever name it came back.
//
// The owner forwards its session's state changes, calls Retry() on device events and on a
// timer while Waiting(), and installs the gate as the port's message sink: while reconnection
// is on and the link is up or waiting, a failure is not shown but becomes the loss's detail.
// Tells `events` of connected, lost and waiting. Owner's thread for every call.
class Reconnector {
  public:
    // `ports` lists the present ports for the search; all must outlive this object.
    Reconnector(LinkSession& session, LinkMessageGate& gate, core::LinkEventListener& events,
                core::MonotonicClock& clock, PortNameSource& ports);

    // On by default. Turning it off ends a wait.
    void SetEnabled(bool enabled);
    bool Enabled() const { return m_enabled; }

    // The owner has started the session on `portName` (a port list entry or a path): the device
    // behind it is the one to wait for after a loss.
    void Started(const std::string& portName, const PortSettings& settings = PortSettings{});
    // The owner stopped the link: a wait ends here, and failures are shown again.
    void Stopped();
    void OnLinkStateChanged(LinkState state);
    // While waiting: starts the session on the device when it is present. True when it did.
    bool Retry();

    bool Waiting() const { return m_waiting; }
    // The connected device went away and nothing waits for it (reconnection is off).
    bool Gone() const { return m_gone; }
    const DeviceIdentity& Identity() const { return m_identity; }
    // The device path in use, or last used.
    const std::string& DevicePath() const { return m_devicePath; }

  private:
    void OnConnected();
    void OnFailed();
    void Tell(core::LinkCondition condition, const std::string& detail);
    void UpdateGate();
    std::optional<std::string> Locate();

    LinkSession& m_session;
    LinkMessageGate& m_gate;
    core::LinkEventListener& m_events;
    core::MonotonicClock& m_clock;
    PortNameSource& m_ports;
    bool m_enabled = true;
    bool m_connected = false;
    bool m_waiting = false;
    bool m_gone = false;
    DeviceIdentity m_identity;
    std::string m_devicePath;
    PortSettings m_settings;
    // The port list's change token when the last search found nothing: an unchanged list need
    // not be searched again.
    std::optional<std::uint64_t> m_searchedToken;
};

}  // namespace telvix::serial
