#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "OwnerLoop.h"
#include "owner/OwnerThreadInvoker.h"
#include "port/MessageSink.h"
#include "port/SerialPort.h"
#include "protocol/CommandLink.h"
#include "worker/SerialOwner.h"
#include "worker/SerialThread.h"

namespace telvix::cli {

// The serial link as the command-line tool owns it: the worker thread on one port, its
// notifications handled on the OwnerLoop's thread as the window handles them, and every byte
// received handed to `onByte` there. Failures are shown through `messages`.
class LiveLink : public SerialOwner, public LinkQueue {
  public:
    using ByteHandler = std::function<void(std::uint8_t)>;

    LiveLink(OwnerLoop& loop, std::string portPath, MessageSink& messages, ByteHandler onByte,
             SerialPort& port = SerialPort::Instance());
    // Shuts the worker down, which closes the port.
    ~LiveLink() override;
    LiveLink(const LiveLink&) = delete;
    LiveLink& operator=(const LiveLink&) = delete;

    // Starts the worker on the port and runs the loop until the port is open (true) or the
    // open failed (false, reported).
    bool Open();
    // Ends the worker and closes the port; no notification arrives afterwards.
    void Close();

    // The port failed (open or read) and was reported; the link has stopped.
    bool Failed() const { return m_failed; }
    // The worker has closed the port after a failure or a stop.
    bool Closed() const { return m_closed; }
    const std::string& PortPath() const { return m_portPath; }

    // Runs the loop until the worker has taken every queued byte to write it, or the link
    // stopped. False when that did not happen within the timeout.
    bool WaitUntilSent(std::chrono::milliseconds timeout);

    void OnSerialNotification(SerialNotification message) override;
    bool IsRunning() const override;
    void QueueByte(std::uint8_t byte) override;

  private:
    OwnerLoop& m_loop;
    std::string m_portPath;
    ByteHandler m_onByte;
    SerialPort& m_port;
    // Declared before the worker, which must be gone before it is.
    OwnerThreadInvoker m_invoker;
    SerialThread m_thread;
    bool m_opened = false;
    bool m_failed = false;
    bool m_closed = false;
};

}  // namespace telvix::cli
