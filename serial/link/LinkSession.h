#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/protocol/MonotonicClock.h"
#include "serial/discovery/PortList.h"
#include "serial/discovery/PortNameSource.h"
#include "serial/link/LinkListener.h"
#include "serial/link/TransmitQueue.h"
#include "serial/owner/OwnerThreadInvoker.h"
#include "serial/port/PortSettings.h"
#include "serial/port/SerialPort.h"
#include "serial/worker/SerialOwner.h"
#include "serial/worker/SerialThread.h"

namespace telvix::serial {

// One serial link as a front end owns it: the worker, the hand-over of its notifications to the
// owner's thread, and the owner's fixed reactions to them, so that every front end reacts alike:
//   port opened    the driver's buffers are purged (what came before the open belongs to
//                  nobody's session), then Connected;
//   bytes read     everything the port held at once, in one call of the listener, stamped with
//                  the session clock's time;
//   port closed    Stopped;
//   port failed    the worker is told to stop (a read failure then closes the port), Failed.
// What the owner makes of these states is the listener's business.
//
// Owner's thread for every call. The owner reports the port's failures through the port's
// MessageSink; one that shows them on its own thread uses Invoker(), so that shutting the
// session down also releases a worker that waits for a message.
class LinkSession : public TransmitQueue, private SerialOwner {
  public:
    // `post` hands a closure to the owner's event loop from any thread (see
    // OwnerThreadInvoker). The listener, the clock and the port must outlive the session.
    LinkSession(LinkListener& listener, OwnerThreadInvoker::PostFunction post,
                core::MonotonicClock& clock, SerialPort& port = SerialPort::Instance());
    // Shuts the worker down.
    ~LinkSession() override;
    LinkSession(const LinkSession&) = delete;
    LinkSession& operator=(const LinkSession&) = delete;

    // Start-up: the worker, idle until the first Start. False when it could not be created.
    bool Create();
    // Opens the port at `portPath` (Opening): false, doing nothing, while the link runs.
    // The notifications of the new connection reach the listener only through the owner's
    // event loop, so whatever the caller does right after Start comes before them.
    bool Start(const std::string& portPath, const PortSettings& settings = PortSettings{});
    // Asks the worker to close the port; Stopped follows once it has.
    void Stop();
    // Final: no listener call follows, the worker is joined and the port closed. Idempotent.
    void Shutdown();

    // From Start until the worker has given up the port (closed it, or failed to open it).
    bool Running() const;
    LinkState State() const { return m_state; }
    // The port of the last Start, for messages about it; empty before the first.
    const std::string& PortPath() const { return m_portPath; }

    // LinkQueue and TransmitQueue: the worker's transmit queue, unpaced.
    bool IsRunning() const override { return Running(); }
    void QueueByte(std::uint8_t byte) override;
    bool Drained() const override;

    // Port discovery with the worker's port (see SerialThread::EnumeratePorts).
    int EnumeratePorts(PortList& list);
    void SetPortNameSource(PortNameSource* source);
    PortNameSource& PortNames();

    OwnerThreadInvoker& Invoker() { return m_invoker; }

  private:
    void OnSerialNotification(SerialNotification message) override;
    void OnPortOpened();
    void HandOverReceivedBytes();
    void OnPortFailed();
    void SetState(LinkState state);

    LinkListener& m_listener;
    core::MonotonicClock& m_clock;
    LinkState m_state = LinkState::Stopped;
    std::string m_portPath;
    // The bytes of the notification being handled; kept to reuse its storage.
    std::vector<std::uint8_t> m_received;
    // In this order: the worker is destroyed (and joined) before the means it uses to reach
    // the owner's thread.
    OwnerThreadInvoker m_invoker;
    SerialThread m_thread;
};

}  // namespace telvix::serial
