/*
 * Keeps the state of one wanted device in a few flags and turns the session's state changes into
 * link events. Started fixes the identity to look for; a failure after a connection either begins
 * a wait or marks the device gone. During a wait, Retry looks the device up through Locate and
 * starts the session on it, and the wait ends only when the session reports Connected, not when
 * Start succeeds. UpdateGate follows these changes and derives the gate from the flags.
 */
#include "serial/link/Reconnector.h"

#include "serial/discovery/PortIdentification.h"
#include "serial/port/DevicePath.h"

namespace telvix::serial {

Reconnector::Reconnector(LinkSession& session, LinkMessageGate& gate,
                         core::LinkEventListener& events, core::MonotonicClock& clock,
                         PortNameSource& ports)
    : m_session(session), m_gate(gate), m_events(events), m_clock(clock), m_ports(ports) {}

void Reconnector::SetEnabled(bool enabled) {
    m_enabled = enabled;
    // Ending a wait this way leaves a lost device behind, hence gone; a link that is up stays up.
    if (!enabled && m_waiting) {
        m_waiting = false;
        m_gone = true;
    }
    UpdateGate();
}

void Reconnector::Started(const std::string& portName, const PortSettings& settings) {
    m_identity = IdentifyPort(portName);
    if (!m_identity.IsGivenPath() && !m_identity.IsUsb() && m_identity.idPath.empty()) {
        // Nothing udev can tell: the path is all there is to find it by.
        m_identity = IdentityOfGivenPath(DevicePathForPort(portName));
    }
    m_devicePath = DevicePathForPort(portName);
    m_settings = settings;
    m_connected = false;
    m_waiting = false;
    m_gone = false;
    m_searchedToken.reset();
    UpdateGate();
}

void Reconnector::Stopped() {
    m_connected = false;
    m_waiting = false;
    m_gone = false;
    UpdateGate();
}

void Reconnector::OnLinkStateChanged(LinkState state) {
    if (state == LinkState::Connected) {
        OnConnected();
    } else if (state == LinkState::Failed) {
        OnFailed();
    }
}

void Reconnector::OnConnected() {
    m_connected = true;
    m_waiting = false;
    UpdateGate();
    Tell(core::LinkCondition::Connected, m_identity.Description());
}

// A failed open before the first connection is the owner's to report; one while waiting only
// means that the device is not usable yet.
void Reconnector::OnFailed() {
    const std::string reason = m_gate.TakeLastFailure();
    if (!m_connected) {
        return;
    }
    // Cleared so that a failed retry returns at the check above: one loss is told once, however
    // many attempts follow.
    m_connected = false;
    Tell(core::LinkCondition::Lost, reason);
    if (m_enabled) {
        m_waiting = true;
        m_searchedToken.reset();
        Tell(core::LinkCondition::Waiting, "waiting for " + m_identity.Description());
    } else {
        m_gone = true;
    }
    UpdateGate();
}

bool Reconnector::Retry() {
    // An attempt under way counts as running, so a timer tick right after a device event does not
    // start a second one.
    if (!m_waiting || m_session.Running()) {
        return false;
    }
    const std::optional<std::string> port = Locate();
    if (!port) {
        return false;
    }
    m_devicePath = DevicePathForPort(*port);
    // A failed open is kept quiet and leaves the wait on; the next Retry searches again.
    m_searchedToken.reset();
    return m_session.Start(m_devicePath, m_settings);
}

std::optional<std::string> Reconnector::Locate() {
    if (m_identity.IsGivenPath()) {
        return LocateDevice(m_identity, m_ports);
    }
    // Read before the search: a port that appears during it changes the token, so the next try
    // searches again.
    const std::optional<std::uint64_t> token = m_ports.ChangeToken();
    // Without a token every try searches. If a search at token 7 finds nothing, later tries return
    // here until the token differs from 7.
    if (token && token == m_searchedToken) {
        return std::nullopt;
    }
    std::optional<std::string> port = LocateDevice(m_identity, m_ports);
    if (!port) {
        m_searchedToken = token;
    }
    return port;
}

void Reconnector::Tell(core::LinkCondition condition, const std::string& detail) {
    m_events.OnLinkEvent(core::LinkEvent{m_clock.Now(), condition, m_devicePath, detail});
}

void Reconnector::UpdateGate() {
    if (m_enabled && (m_connected || m_waiting)) {
        m_gate.Close();
    } else {
        m_gate.Open();
    }
}

}  // namespace telvix::serial
