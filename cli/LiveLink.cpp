/*
 * Runs one serial session for a command, with everything it reports handled on the owner loop's
 * thread. The session gets the loop's poster, so Open can wait by running the loop until a state
 * notification sets one of two flags. A received chunk goes to the taps in the order they were
 * added, then to the bytes handler.
 */
#include "cli/LiveLink.h"

#include <algorithm>
#include <utility>

#include "serial/port/DevicePath.h"

namespace telvix::cli {

LiveLink::LiveLink(OwnerLoop& loop, std::string portPath, serial::MessageSink& messages,
                   BytesHandler onBytes, serial::SerialPort& port)
    : m_loop(loop),
      m_portPath(std::move(portPath)),
      m_onBytes(std::move(onBytes)),
      m_port(port),
      m_session(*this, loop.Queue().Poster(), m_clock, port) {
    m_port.SetMessageSink(&messages);
}

LiveLink::~LiveLink() {
    // Shut down while the message sink is still attached, so a failure reported on the way out can
    // still be shown.
    Close();
    m_port.SetMessageSink(nullptr);
}

bool LiveLink::Open() {
    if (!m_session.Create()) {
        m_port.Messages().ShowMessage("The serial worker thread could not be started.");
        m_failed = true;
        return false;
    }
    m_session.Start(serial::DevicePathForPort(m_portPath));
    m_loop.RunUntil([this] { return m_opened || m_failed; });
    // A failure noted by the time the loop returns outweighs an earlier Connected.
    return m_opened && !m_failed;
}

void LiveLink::Close() {
    m_session.Shutdown();
}

void LiveLink::AddReceiveTap(ReceiveTap& tap) {
    if (std::find(m_receiveTaps.begin(), m_receiveTaps.end(), &tap) == m_receiveTaps.end()) {
        m_receiveTaps.push_back(&tap);
    }
}

void LiveLink::RemoveReceiveTap(ReceiveTap& tap) {
    std::erase(m_receiveTaps, &tap);
}

void LiveLink::OnLinkStateChanged(serial::LinkState state) {
    if (state == serial::LinkState::Connected) {
        m_opened = true;
    } else if (state == serial::LinkState::Failed) {
        m_failed = true;
    }
    if (m_observer) {
        m_observer(state);
    }
}

void LiveLink::OnBytesReceived(std::span<const std::uint8_t> bytes,
                               std::chrono::nanoseconds readAt) {
    // A tap must not add or remove taps from this call, as changing the vector would invalidate
    // the iteration.
    for (ReceiveTap* tap : m_receiveTaps) {
        tap->OnChunkReceived(bytes, readAt);
    }
    m_onBytes(bytes);
}

}  // namespace telvix::cli
