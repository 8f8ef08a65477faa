#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cli/OwnerLoop.h"
#include "core/protocol/MonotonicClock.h"
#include "serial/link/LinkSession.h"
#include "serial/link/TransmitQueue.h"
#include "serial/port/MessageSink.h"
#include "serial/port/SerialPort.h"

namespace telvix::cli {

// The serial link as the command-line tool uses it: one session on one port for the life of
// the command, its notifications handled on the OwnerLoop's thread, received bytes handed to
// `onBytes` there. Failures are shown through `messages`.
class LiveLink : public serial::LinkListener {
  public:
    using BytesHandler = std::function<void(std::span<const std::uint8_t>)>;
    using StateObserver = std::function<void(serial::LinkState)>;

    LiveLink(OwnerLoop& loop, std::string portPath, serial::MessageSink& messages,
             BytesHandler onBytes, serial::SerialPort& port = serial::SerialPort::Instance());
    // Shuts the worker down, which closes the port.
    ~LiveLink() override;
    LiveLink(const LiveLink&) = delete;
    LiveLink& operator=(const LiveLink&) = delete;

    // Starts the worker on the port and runs the loop until the port is open (true) or the
    // open failed (false, reported).
    bool Open();
    // Ends the worker and closes the port; nothing arrives afterwards.
    void Close();

    // The port failed (open or read) and was reported; the link has stopped.
    bool Failed() const { return m_failed; }
    const std::string& PortPath() const { return m_portPath; }
    // Told of every received chunk and the link clock's time of its reading, before `onBytes`
    // (a session records them so), on the loop's thread.
    class ReceiveTap {
      public:
        virtual void OnChunkReceived(std::span<const std::uint8_t> bytes,
                                     std::chrono::nanoseconds readAt) = 0;

      protected:
        ~ReceiveTap() = default;
    };
    // Each tap is added and removed by itself; it must outlive its registration.
    void AddReceiveTap(ReceiveTap& tap);
    void RemoveReceiveTap(ReceiveTap& tap);
    // Where commands are queued.
    serial::TransmitQueue& Queue() { return m_session; }
    serial::LinkSession& Session() { return m_session; }
    // Also told of every state the session enters, after the link has noted it.
    void SetStateObserver(StateObserver observer) { m_observer = std::move(observer); }

    void OnLinkStateChanged(serial::LinkState state) override;
    void OnBytesReceived(std::span<const std::uint8_t> bytes,
                         std::chrono::nanoseconds readAt) override;

  private:
    OwnerLoop& m_loop;
    std::string m_portPath;
    BytesHandler m_onBytes;
    StateObserver m_observer;
    std::vector<ReceiveTap*> m_receiveTaps;
    serial::SerialPort& m_port;
    core::SteadyClock m_clock;
    serial::LinkSession m_session;
    bool m_opened = false;
    bool m_failed = false;
};

}  // namespace telvix::cli
