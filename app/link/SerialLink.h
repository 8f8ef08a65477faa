#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/link/TappedQueue.h"
#include "app/link/WindowThreadCalls.h"
#include "core/protocol/MonotonicClock.h"
#include "serial/discovery/DeviceMonitor.h"
#include "serial/discovery/PortList.h"
#include "serial/discovery/PortRescan.h"
#include "serial/link/LinkHealth.h"
#include "serial/link/LinkMessageGate.h"
#include "serial/link/LinkSession.h"
#include "serial/link/Reconnector.h"
#include "serial/owner/OwnerThreadMessageSink.h"

class QMessageBox;
class QSocketNotifier;
class QWidget;

namespace telvix::core {
class TelemetryMonitor;
}  // namespace telvix::core

namespace telvix::app {

class PortListBox;

// Where the window's ports come from besides discovery.
struct LinkOptions {
    // Listed after every enumeration, outside the rule on name length; absolute paths are
    // opened as they stand. With any of them the list is never empty, so Start stays enabled
    // and the first entry is selected after every rebuild.
    std::vector<std::string> extraPorts;
    // The entry selected at start-up instead of the first one, when it is listed.
    std::string selectAtStartUp;
    // Discovery's names; nullptr for the system's (libudev). An injected source is rescanned
    // for changes, as the system's is where no device events arrive. Must outlive the link.
    serial::PortNameSource* portNames = nullptr;
};

// The window's side of the serial link: owns the link session, keeps the port list and the
// Start/Stop button in step with the link's state, hands received bytes to the reception and
// shows the link's failures in modal message boxes while the worker waits.
//   Connected  port list disabled, caption "Stop";
//   Stopped    port list enabled, caption "Start";
//   Opening and Failed leave both alone (a failed open keeps "Start" and the list enabled).
//
// With reconnection on (off unless the owner turns it on), a lost device shows no message box:
// the link waits for the same device, Stop ending the wait, and reopens it by itself; the
// caption stays "Stop" and the port list disabled meanwhile.
class SerialLink : public QObject, public serial::LinkListener, private core::LinkEventListener {
    Q_OBJECT

  public:
    SerialLink(QWidget& window, PortListBox& portList, QWidget& startButton,
               core::TelemetryMonitor& monitor, LinkOptions options);
    // Shuts the worker down.
    ~SerialLink() override;

    // Start-up: the worker, parked. False when it could not be created.
    bool Create();
    // Start-up: the first enumeration; Start is enabled only when a port is listed.
    void FillPortList();

    // The link is in use: open, opening, or waiting for its device to come back. A worker that
    // has told the window its port is closed is no longer using it, even before it has left
    // its turn (see LeavingPort).
    bool Running() const {
        return (m_session.Running() && !LeavingPort()) || m_reconnector.Waiting();
    }
    // The Start branch of the Start/Stop button: opens the device of the entry the box shows,
    // a port name or device path typed into it included.
    void Start();
    // Closes the port, or ends a wait for the device.
    void Stop();

    // Lists an entry after every enumeration from now on, as a port given at start-up, and
    // selects it; Start is enabled.
    void AddPort(const std::string& entry);

    void SetReconnect(bool enabled);
    bool Reconnects() const { return m_reconnector.Enabled(); }
    bool WaitingForDevice() const { return m_reconnector.Waiting(); }
    // The device last started (what a reconnection looks for).
    const serial::DeviceIdentity& DeviceInUse() const { return m_reconnector.Identity(); }
    // The device's path while the link is connected or waits for the device to come back (a
    // reconnection's new name included); empty otherwise.
    std::string ConnectedDevicePath() const;
    // Fed by the reception events (see core::TelemetryListener) and the link's state.
    serial::LinkHealth& Health() { return m_health; }
    // The close sequence: no notification reaches the window afterwards, and a message box
    // still shown is closed. Idempotent.
    void Shutdown();

    serial::LinkSession& Session() { return m_session; }
    // Where commands are queued: the session's queue, seen by the send tap.
    TappedQueue& Queue() { return m_queue; }
    // The clock of the link's times.
    core::MonotonicClock& Clock() { return m_clock; }
    // Every message shown so far, in order, whether dismissed or still shown.
    const std::vector<std::string>& MessagesShown() const { return m_messagesShown; }

    void OnLinkStateChanged(serial::LinkState state) override;
    void OnBytesReceived(std::span<const std::uint8_t> bytes,
                         std::chrono::nanoseconds readAt) override;
    // The device-change reaction: rebuilds the list and enables Start by the result.
    void OnDeviceChange();

    // Each consumer connects and disconnects only itself. Both are emitted on the window's
    // thread, where the worker hands its notifications over; connect directly, as the chunk is
    // the link's only for the call.
  signals:
    // Every chunk received, with its time on the link clock, before it is decoded (a session
    // recording stamps the events of the chunk with it).
    void ChunkReceived(std::span<const std::uint8_t> bytes, std::chrono::nanoseconds readAt);
    // The link's events (connected, lost, waiting) as they happen, for a status bar.
    void LinkEventHappened(const core::LinkEvent& event);

  private:
    class ComboPortList : public serial::PortList {
      public:
        explicit ComboPortList(PortListBox& box) : m_box(box) {}
        void Reset() override;
        void Add(const std::string& name) override;
        void SelectFirst() override;

      private:
        PortListBox& m_box;
    };

    std::string ChosenPort();
    void AdoptTypedPort(const std::string& name);
    void ShowMessageBox(const std::string& message);
    void OnLinkEvent(const core::LinkEvent& event) override;
    void ShowStopped();
    void OnReconnectTimer();
    bool RebuildPortList();
    void AddExtraPorts();
    void SelectAtStartUp();
    void WatchDevices();
    void SetCaption(const char* caption);
    bool LeavingPort() const;
    void StartOnceThePortIsLeft();

    QWidget& m_window;
    PortListBox& m_portList;
    QWidget& m_startButton;
    core::TelemetryMonitor& m_monitor;
    LinkOptions m_options;
    ComboPortList m_list;
    std::vector<std::string> m_messagesShown;
    QPointer<QMessageBox> m_openBox;

    // In this order: the session's worker is destroyed (and joined) before the means it uses
    // to reach this thread. The message sink, which the worker uses as well, goes first, but
    // only after the destructor has shut the session down.
    WindowThreadCalls m_calls;
    core::SteadyClock m_clock;
    serial::LinkSession m_session;
    TappedQueue m_queue{m_session, m_clock};
    serial::OwnerThreadMessageSink m_messageSink;
    // Keeps the port's failures from the operator while the link waits for its device.
    serial::LinkMessageGate m_gate{m_messageSink};
    serial::Reconnector m_reconnector;
    serial::LinkHealth m_health{m_clock};
    static constexpr std::chrono::milliseconds kReconnectCheck{250};
    static constexpr std::chrono::milliseconds kQuietCheck{1000};
    QTimer m_reconnectTimer;
    // A Start pressed while the worker was leaving the port, carried out once it has left.
    QTimer m_pendingStart;

    std::unique_ptr<serial::DeviceMonitor> m_devices;
    std::unique_ptr<QSocketNotifier> m_deviceEvents;
    std::unique_ptr<serial::PortRescan> m_rescan;
    QTimer m_rescanTimer;
};

}  // namespace telvix::app
