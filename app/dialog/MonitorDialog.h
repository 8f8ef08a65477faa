#pragma once

#include <QDialog>
#include <QMenu>
#include <cstdint>
#include <memory>

#include "app/dialog/ControlRegistry.h"
#include "app/indicators/IndicatorImages.h"
#include "app/layout/DialogUnits.h"
#include "app/link/EntryLink.h"
#include "app/link/SerialLink.h"

namespace telvix::core {
class TelemetryMonitor;
}  // namespace telvix::core

namespace telvix::app {

class CommandFeedback;
class CommandPanel;
class IndicatorTips;
class LogView;
class PortListBox;
class WindowDisplay;

// The main window. It lays out its controls, owns the protocol and display logic and hands
// every event to it; what to show is decided there, not here. The serial link and the command
// controls have classes of their own. Closing the window (title bar, Alt+F4, window menu) runs
// the close sequence; Esc and Enter never close it.
class MonitorDialog : public QDialog {
    Q_OBJECT

  public:
    explicit MonitorDialog(QWidget* parent = nullptr);
    explicit MonitorDialog(LinkOptions options, QWidget* parent = nullptr);
    ~MonitorDialog() override;

    // False when start-up had to give up (already reported); the window must not be run then.
    bool StartedUp() const { return m_bStartedUp; }

    // A byte from the link, in arrival order.
    void OnByteReceived(std::uint8_t byte);

    // The dialog units the window is laid out in.
    const DialogUnits& Units() const { return m_units; }
    QWidget* Control(int id) const { return m_controls.Find(id); }
    const ControlRegistry& Controls() const { return m_controls; }
    core::TelemetryMonitor& Monitor() { return *m_monitor; }
    const WindowDisplay& Display() const { return *m_display; }
    WindowDisplay& Display() { return *m_display; }
    LogView& RxLog() const { return *m_rxLog; }
    LogView& TxLog() const { return *m_txLog; }
    PortListBox& PortList() const { return *m_portList; }
    SerialLink& Link() { return *m_link; }
    // Entries of the port list that stand for something else than a device (one link at most).
    void SetEntryLink(EntryLink* link);
    // The serial link or the entry link is in use.
    bool LinkRunning() const;
    // What the link in use is connected to: the entry link's entry, else the serial link's
    // device path (see SerialLink::ConnectedDevicePath); empty when no link is in use.
    std::string LinkInUse() const;
    CommandPanel& Commands() { return *m_commands; }
    // What became of a command button press, for the status bar.
    CommandFeedback& Feedback() { return *m_feedback; }
    // State of the "Show Log" box as last stored: 1 ticked, 0 not.
    int ShowLog() const { return m_bShowLog; }

    // The window's own menu (the desktop's window menu cannot be extended).
    QMenu& WindowMenu() { return m_windowMenu; }
    void ShowAboutBox();

  public slots:
    // The close sequence.
    void reject() override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void InitDialog();
    void BuildWindowMenu();
    void SetInitialProgram();
    void ConnectControls();
    void OnShowLog();
    void OnStartStop();
    void ReadShowLog();
    void StopPulseTimers();

    DialogUnits m_units;
    ControlRegistry m_controls;
    LogView* m_rxLog = nullptr;
    LogView* m_txLog = nullptr;
    PortListBox* m_portList = nullptr;
    IndicatorImages m_images;
    std::unique_ptr<WindowDisplay> m_display;
    std::unique_ptr<core::TelemetryMonitor> m_monitor;
    // The link before the commands, which queue to its worker.
    std::unique_ptr<SerialLink> m_link;
    std::unique_ptr<CommandRoute> m_commandRoute;
    EntryLink* m_entryLink = nullptr;
    std::unique_ptr<CommandPanel> m_commands;
    std::unique_ptr<CommandFeedback> m_feedback;
    std::unique_ptr<IndicatorTips> m_indicatorTips;
    QMenu m_windowMenu;
    int m_bShowLog = 1;
    bool m_bStartedUp = false;
};

}  // namespace telvix::app
