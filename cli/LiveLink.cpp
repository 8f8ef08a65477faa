#include "LiveLink.h"

#include <utility>

#include "port/DevicePath.h"

namespace telvix::cli {

LiveLink::LiveLink(OwnerLoop& loop, std::string portPath, MessageSink& messages, ByteHandler onByte,
                   SerialPort& port)
    : m_loop(loop),
      m_portPath(std::move(portPath)),
      m_onByte(std::move(onByte)),
      m_port(port),
      m_invoker(loop.Queue().Poster()),
      m_thread(port) {
    m_port.SetMessageSink(&messages);
    m_thread.SetOwner(this, &m_invoker);
}

LiveLink::~LiveLink() {
    Close();
    m_port.SetMessageSink(nullptr);
}

bool LiveLink::Open() {
    if (!m_thread.Create()) {
        m_port.Messages().ShowMessage("The serial worker thread could not be started.");
        m_failed = true;
        return false;
    }
    m_thread.Start(DevicePathForPort(m_portPath));
    m_loop.RunUntil([this] { return m_opened || m_failed; });
    return m_opened && !m_failed;
}

void LiveLink::Close() {
    m_thread.Shutdown();
}

bool LiveLink::WaitUntilSent(std::chrono::milliseconds timeout) {
    return m_loop.RunFor(timeout, [this] { return m_thread.TxQueue.Empty() || !IsRunning(); });
}

void LiveLink::OnSerialNotification(SerialNotification message) {
    switch (message) {
        case WM_PORT_OPENED:
            if (m_thread.m_bRunning != 0) {
                // What the line delivered before the open belongs to nobody's session.
                m_thread.PurgePort();
                m_opened = true;
            }
            break;
        case WM_BYTE_RECEIVED:
            m_onByte(m_thread.TakeReceivedByte());
            break;
        case WM_PORT_CLOSED:
            m_closed = true;
            break;
        case WM_PORT_ERROR:
            m_thread.Stop();
            m_failed = true;
            break;
    }
}

bool LiveLink::IsRunning() const {
    return m_thread.m_bRunning != 0;
}

void LiveLink::QueueByte(std::uint8_t byte) {
    m_thread.QueueByte(byte);
}

}  // namespace telvix::cli
