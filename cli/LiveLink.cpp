#include "cli/LiveLink.h"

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
    return m_opened && !m_failed;
}

void LiveLink::Close() {
    m_session.Shutdown();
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
    if (m_receiveTap) {
        m_receiveTap(bytes, readAt);
    }
    m_onBytes(bytes);
}

}  // namespace telvix::cli
