#include "app/link/SerialLink.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "app/controls/PortDescriptionDelegate.h"
#include "app/controls/PortListBox.h"
#include "app/dialog/AppText.h"
#include "app/layout/ControlText.h"
#include "app/process/Options.h"
#include "core/TelemetryMonitor.h"
#include "serial/discovery/PortIdentification.h"
#include "serial/port/DevicePath.h"
#include "serial/port/PortMessages.h"

namespace telvix::app {

void SerialLink::ComboPortList::Reset() {
    m_box.clear();
}

void SerialLink::ComboPortList::Add(const std::string& name) {
    const int index = m_box.AddString(QString::fromStdString(name));
    const serial::DeviceIdentity identity = serial::IdentifyPort(name);
    if (!identity.IsGivenPath() && !identity.Description().empty()) {
        m_box.setItemData(index, QString::fromStdString(identity.Description()),
                          PortDescriptionDelegate::kDescriptionRole);
        m_box.setItemData(index, QString::fromStdString(identity.Description()), Qt::ToolTipRole);
    }
}

void SerialLink::ComboPortList::SelectFirst() {
    m_box.setCurrentIndex(0);
}

SerialLink::SerialLink(QWidget& window, PortListBox& portList, QWidget& startButton,
                       core::TelemetryMonitor& monitor, LinkOptions options)
    : m_window(window),
      m_portList(portList),
      m_startButton(startButton),
      m_monitor(monitor),
      m_options(std::move(options)),
      m_list(portList),
      // The worker calls from its own thread and waits until this thread has run the call.
      m_session(*this, m_calls.Poster(), m_clock),
      m_messageSink(m_session.Invoker(), [this](const std::string& text) { ShowMessageBox(text); }),
      m_reconnector(m_session, m_gate, *this, m_clock,
                    m_options.portNames != nullptr ? *m_options.portNames : m_session.PortNames()) {
    serial::SerialPort::Instance().SetMessageSink(&m_gate);
    m_portList.setItemDelegate(new PortDescriptionDelegate(&m_portList));
    m_session.SetPortNameSource(m_options.portNames);
    m_reconnector.SetEnabled(false);
    m_reconnectTimer.setInterval(kQuietCheck);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &SerialLink::OnReconnectTimer);
    m_reconnectTimer.start();
    m_pendingStart.setInterval(1);
    connect(&m_pendingStart, &QTimer::timeout, this, &SerialLink::StartOnceThePortIsLeft);
}

SerialLink::~SerialLink() {
    Shutdown();
    if (&serial::SerialPort::Instance().Messages() == &m_gate) {
        serial::SerialPort::Instance().SetMessageSink(nullptr);
    }
}

bool SerialLink::Create() {
    return m_calls.Ready() && m_session.Create();
}

void SerialLink::FillPortList() {
    const bool listed = RebuildPortList();
    if (listed) {
        SelectAtStartUp();
    }
    m_startButton.setEnabled(listed);
    WatchDevices();
}

void SerialLink::Start() {
    if (m_session.Running()) {
        if (LeavingPort()) {
            m_pendingStart.start();
        }
        return;
    }
    m_pendingStart.stop();
    const std::string name = ChosenPort();
    m_reconnector.Started(name);
    m_session.Start(serial::DevicePathForPort(name));
}

// What the box shows is what Start opens. Typed text that differs from the selected entry is
// the operator's choice: a device it names joins the list like a port given on the command
// line; text that names nothing is opened all the same, so that the failure says why.
std::string SerialLink::ChosenPort() {
    const QString shown = m_portList.currentText().trimmed();
    const int selected = m_portList.currentIndex();
    if (shown.isEmpty() || (selected >= 0 && m_portList.itemText(selected) == shown)) {
        return selected >= 0 ? m_portList.itemText(selected).toStdString() : std::string();
    }
    // As a --port argument: a relative path is taken from the working directory.
    std::string typed = ResolvePortArgument(shown.toStdString(), QDir::currentPath().toStdString());
    if (m_portList.findText(QString::fromStdString(typed)) >= 0 ||
        QFileInfo::exists(QString::fromStdString(serial::DevicePathForPort(typed)))) {
        AdoptTypedPort(typed);
    }
    return typed;
}

void SerialLink::AdoptTypedPort(const std::string& name) {
    const QString entry = QString::fromStdString(name);
    if (m_portList.findText(entry) < 0) {
        m_options.extraPorts.push_back(name);
        m_portList.AddString(entry);
    }
    m_portList.setCurrentIndex(m_portList.findText(entry));
}

void SerialLink::Stop() {
    m_pendingStart.stop();
    const bool wasWaiting = m_reconnector.Waiting();
    m_reconnector.Stopped();
    m_health.SetWaiting(false);
    // A wait between two attempts has no port to close, so no Stopped state follows.
    if (wasWaiting && !m_session.Running()) {
        ShowStopped();
    }
    m_session.Stop();
}

// The session's state, not Running(): the worker gives up the port only after the window has
// handled its closing.
std::string SerialLink::ConnectedDevicePath() const {
    const bool connected =
        m_session.State() == serial::LinkState::Connected || m_reconnector.Waiting();
    return connected ? m_reconnector.DevicePath() : std::string();
}

void SerialLink::SetReconnect(bool enabled) {
    const bool wasWaiting = m_reconnector.Waiting();
    m_reconnector.SetEnabled(enabled);
    if (wasWaiting && !m_reconnector.Waiting()) {
        m_health.SetWaiting(false);
        if (!m_session.Running()) {
            ShowStopped();
        }
    }
}

// While a lost device is awaited, how soon it is noticed once back (the search costs next to
// nothing while the list of ports stays the same); otherwise only the link's health is checked,
// whose "no frame for N s" counts whole seconds, so an idle window wakes once a second for it.
void SerialLink::OnReconnectTimer() {
    if (m_reconnector.Waiting()) {
        m_reconnector.Retry();
    }
    m_health.Check();
    m_reconnectTimer.setInterval(m_reconnector.Waiting() ? kReconnectCheck : kQuietCheck);
}

// The worker has told the window that the port is closed, or could not be opened, and lowers
// its running flag only after the window has handled that: the window shows "Start" a moment
// before the worker has left. A Start pressed in that moment would otherwise be lost.
bool SerialLink::LeavingPort() const {
    const serial::LinkState state = m_session.State();
    return m_session.Running() &&
           (state == serial::LinkState::Stopped || state == serial::LinkState::Failed);
}

void SerialLink::StartOnceThePortIsLeft() {
    if (!m_session.Running()) {
        m_pendingStart.stop();
        Start();
    }
}

void SerialLink::OnLinkEvent(const core::LinkEvent& event) {
    emit LinkEventHappened(event);
}

void SerialLink::ShowStopped() {
    m_portList.setEnabled(true);
    SetCaption(text::kStartCaption);
}

void SerialLink::Shutdown() {
    m_pendingStart.stop();
    m_rescanTimer.stop();
    m_reconnectTimer.stop();
    m_session.Shutdown();
    // The worker no longer waits for it; the operator need not dismiss it either.
    if (m_openBox) {
        m_openBox->reject();
    }
}

// Runs on the window's thread while the worker waits for it to return.
void SerialLink::OnLinkStateChanged(serial::LinkState state) {
    if (state == serial::LinkState::Connected && m_reconnector.Waiting()) {
        // A frame the lost line cut short must not take the first bytes of the new one.
        m_monitor.ResetReceivePosition();
    }
    m_reconnector.OnLinkStateChanged(state);
    m_health.OnLinkStateChanged(state);
    m_health.SetWaiting(m_reconnector.Waiting());
    switch (state) {
        case serial::LinkState::Connected:
            m_portList.setEnabled(false);
            SetCaption(text::kStopCaption);
            break;
        case serial::LinkState::Stopped:
            // A link that waits for its device is still in use: Stop ends the wait.
            if (!m_reconnector.Waiting()) {
                ShowStopped();
            }
            break;
        case serial::LinkState::Opening:
        case serial::LinkState::Failed:
            break;
    }
}

void SerialLink::OnBytesReceived(std::span<const std::uint8_t> bytes,
                                 std::chrono::nanoseconds readAt) {
    emit ChunkReceived(bytes, readAt);
    for (const std::uint8_t byte : bytes) {
        m_monitor.OnByteReceived(byte);
    }
}

void SerialLink::OnDeviceChange() {
    m_startButton.setEnabled(RebuildPortList());
    if (m_reconnector.Waiting()) {
        m_reconnector.Retry();
    }
}

void SerialLink::ShowMessageBox(const std::string& message) {
    // The port named, as the port list may hold several and the reconnector opens one itself.
    const std::string text = serial::WithPortNamed(message, m_session.PortPath());
    m_messagesShown.push_back(text);
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(text::kMessageCaption),
                    QString::fromStdString(text), QMessageBox::Ok, &m_window);
    m_openBox = &box;
    box.exec();
}

// True when Start may be pressed: discovery found ports without error, or ports were given.
bool SerialLink::RebuildPortList() {
    const bool found = m_session.EnumeratePorts(m_list) != 0;
    if (m_options.extraPorts.empty()) {
        return found;
    }
    AddExtraPorts();
    m_portList.setCurrentIndex(0);
    return true;
}

void SerialLink::AddPort(const std::string& entry) {
    if (std::find(m_options.extraPorts.begin(), m_options.extraPorts.end(), entry) ==
        m_options.extraPorts.end()) {
        m_options.extraPorts.push_back(entry);
    }
    AddExtraPorts();
    m_portList.setCurrentIndex(m_portList.findText(QString::fromStdString(entry)));
    m_startButton.setEnabled(true);
}

void SerialLink::AddExtraPorts() {
    for (const std::string& port : m_options.extraPorts) {
        const QString entry = QString::fromStdString(port);
        if (m_portList.findText(entry) < 0) {
            m_portList.AddString(entry);
        }
    }
}

void SerialLink::SelectAtStartUp() {
    const int wanted = m_options.selectAtStartUp.empty()
                           ? -1
                           : m_portList.findText(QString::fromStdString(m_options.selectAtStartUp));
    m_portList.setCurrentIndex(std::max(wanted, 0));
}

// Device events come from the udev daemon. Where none runs, and for injected names, which have
// no events, the names are scanned again on a timer and a changed list counts as an event.
void SerialLink::WatchDevices() {
    if (m_options.portNames == nullptr) {
        m_devices = std::make_unique<serial::DeviceMonitor>();
        if (m_devices->DeliversEvents()) {
            m_deviceEvents =
                std::make_unique<QSocketNotifier>(m_devices->Fd(), QSocketNotifier::Read);
            connect(m_deviceEvents.get(), &QSocketNotifier::activated, this, [this] {
                m_devices->Drain();
                OnDeviceChange();
            });
            return;
        }
    }
    m_rescan = std::make_unique<serial::PortRescan>(m_session.PortNames());
    m_rescanTimer.setInterval(serial::PortRescan::kInterval);
    connect(&m_rescanTimer, &QTimer::timeout, this, [this] {
        if (m_rescan->Changed()) {
            OnDeviceChange();
        }
    });
    m_rescanTimer.start();
}

void SerialLink::SetCaption(const char* caption) {
    SetControlText(&m_startButton, QString::fromLatin1(caption));
}

}  // namespace telvix::app
