#include "serial/link/LinkSession.h"

#include <utility>

namespace telvix::serial {

LinkSession::LinkSession(LinkListener& listener, OwnerThreadInvoker::PostFunction post,
                         core::MonotonicClock& clock, SerialPort& port)
    : m_listener(listener), m_clock(clock), m_invoker(std::move(post)), m_thread(port) {}

LinkSession::~LinkSession() {
    Shutdown();
}

bool LinkSession::Create() {
    m_thread.SetOwner(this, &m_invoker);
    // One notification carries whatever the port holds: a fast stream costs one hand-over per
    // read instead of one per byte.
    m_thread.SetReadBatch(SerialThread::kMaxReadBatch);
    return m_thread.Create();
}

bool LinkSession::Start(const std::string& portPath, const PortSettings& settings) {
    if (!m_thread.Start(portPath, settings)) {
        return false;
    }
    m_portPath = portPath;
    SetState(LinkState::Opening);
    return true;
}

void LinkSession::Stop() {
    m_thread.Stop();
}

void LinkSession::Shutdown() {
    m_thread.Shutdown();
}

bool LinkSession::Running() const {
    return m_thread.m_bRunning != 0;
}

void LinkSession::QueueByte(std::uint8_t byte) {
    m_thread.QueueByte(byte);
}

bool LinkSession::Drained() const {
    return m_thread.TxQueue.Empty();
}

int LinkSession::EnumeratePorts(PortList& list) {
    return m_thread.EnumeratePorts(list);
}

void LinkSession::SetPortNameSource(PortNameSource* source) {
    m_thread.SetPortNameSource(source);
}

PortNameSource& LinkSession::PortNames() {
    return m_thread.PortNames();
}

// Runs on the owner's thread; the worker waits for it to return except for received bytes,
// which it goes on reading behind (see SerialThread::SetReadBatch).
void LinkSession::OnSerialNotification(SerialNotification message) {
    switch (message) {
        case WM_PORT_OPENED:
            OnPortOpened();
            break;
        case WM_BYTE_RECEIVED:
            HandOverReceivedBytes();
            break;
        case WM_PORT_CLOSED:
            SetState(LinkState::Stopped);
            break;
        case WM_PORT_ERROR:
            OnPortFailed();
            break;
    }
}

void LinkSession::OnPortOpened() {
    if (!Running()) {
        return;
    }
    m_thread.PurgePort();
    SetState(LinkState::Connected);
}

void LinkSession::HandOverReceivedBytes() {
    m_thread.TakeReceivedBytes(m_received);
    if (!m_received.empty()) {
        m_listener.OnBytesReceived(m_received, m_clock.Now());
    }
}

// The open request is dropped and, after a failed read, the close that the worker has already
// asked for follows: Stopped comes with it.
void LinkSession::OnPortFailed() {
    m_thread.Stop();
    SetState(LinkState::Failed);
}

void LinkSession::SetState(LinkState state) {
    if (state == m_state) {
        return;
    }
    m_state = state;
    m_listener.OnLinkStateChanged(state);
}

}  // namespace telvix::serial
