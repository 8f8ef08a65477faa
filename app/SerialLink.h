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

#include "WindowThreadCalls.h"
#include "discovery/DeviceMonitor.h"
#include "discovery/PortList.h"
#include "discovery/PortRescan.h"
#include "owner/OwnerThreadMessageSink.h"
#include "protocol/MonotonicClock.h"
#include "session/LinkSession.h"

class QMessageBox;
class QSocketNotifier;
class QWidget;

namespace telvix {

class PortListBox;
class TelemetryMonitor;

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
    PortNameSource* portNames = nullptr;
};

// The window's side of the serial link: owns the link session, keeps the port list and the
// Start/Stop button in step with the link's state, hands received bytes to the reception and
// shows the link's failures in modal message boxes while the worker waits.
//   Connected  port list disabled, caption "Stop";
//   Stopped    port list enabled, caption "Start";
//   Opening and Failed leave both alone (a failed open keeps "Start" and the list enabled).
class SerialLink : public QObject, public LinkListener {
    Q_OBJECT

  public:
    SerialLink(QWidget& window, PortListBox& portList, QWidget& startButton,
               TelemetryMonitor& monitor, LinkOptions options);
    // Shuts the worker down.
    ~SerialLink() override;

    // Start-up: the worker, parked. False when it could not be created.
    bool Create();
    // Start-up: the first enumeration; Start is enabled only when a port is listed.
    void FillPortList();

    bool Running() const { return m_session.Running(); }
    // The Start branch of the Start/Stop button: opens the device of the entry the box shows,
    // a port name or device path typed into it included.
    void Start();
    void Stop() { m_session.Stop(); }
    // The close sequence: no notification reaches the window afterwards, and a message box
    // still shown is closed. Idempotent.
    void Shutdown();

    LinkSession& Session() { return m_session; }
    // Every message shown so far, in order, whether dismissed or still shown.
    const std::vector<std::string>& MessagesShown() const { return m_messagesShown; }

    void OnLinkStateChanged(LinkState state) override;
    void OnBytesReceived(std::span<const std::uint8_t> bytes,
                         std::chrono::nanoseconds readAt) override;
    // The device-change reaction: rebuilds the list and enables Start by the result.
    void OnDeviceChange();

  private:
    class ComboPortList : public PortList {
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
    void ShowMessageBox(const std::string& text);
    bool RebuildPortList();
    void AddExtraPorts();
    void SelectAtStartUp();
    void WatchDevices();
    void SetCaption(const char* caption);

    QWidget& m_window;
    PortListBox& m_portList;
    QWidget& m_startButton;
    TelemetryMonitor& m_monitor;
    LinkOptions m_options;
    ComboPortList m_list;
    std::vector<std::string> m_messagesShown;
    QPointer<QMessageBox> m_openBox;

    // In this order: the session's worker is destroyed (and joined) before the means it uses
    // to reach this thread. The message sink, which the worker uses as well, goes first, but
    // only after the destructor has shut the session down.
    WindowThreadCalls m_calls;
    SteadyClock m_clock;
    LinkSession m_session;
    OwnerThreadMessageSink m_messageSink;

    std::unique_ptr<DeviceMonitor> m_devices;
    std::unique_ptr<QSocketNotifier> m_deviceEvents;
    std::unique_ptr<PortRescan> m_rescan;
    QTimer m_rescanTimer;
};

}  // namespace telvix
