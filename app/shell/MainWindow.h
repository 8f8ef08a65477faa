#pragma once

#include <QMainWindow>
#include <memory>

#include "app/link/SerialLink.h"
#include "core/model/TelemetryFanOut.h"
#include "core/protocol/MonotonicClock.h"

class QMenu;
class QScrollArea;
class QSettings;

namespace telvix::app {

class LinkStatusView;
class MonitorDialog;
class ReconnectSetting;
class WindowPlacement;

// The application window: the monitor's dialog area in the middle, unchanged, with a menu bar
// above it and a status bar below. Menus are filled by the features that own their entries; a
// menu without entries is not shown. Closing the window runs the dialog area's close sequence,
// and the dialog area's own Close entry closes the window.
class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    explicit MainWindow(LinkOptions options, QWidget* parent = nullptr);
    ~MainWindow() override;

    // False when the dialog area had to give up at start-up (already reported).
    bool StartedUp() const;
    // As if Start were pressed, when it can be (a port is listed and the link is not in use).
    void StartLink();

    MonitorDialog& Dialog() const { return *m_dialog; }
    QMenu& FileMenu() const { return *m_fileMenu; }
    QMenu& ConnectionMenu() const { return *m_connectionMenu; }
    QMenu& ViewMenu() const { return *m_viewMenu; }
    QMenu& HelpMenu() const { return *m_helpMenu; }
    // Holds the dialog area; scrolls it when the window is smaller than its natural size.
    QScrollArea& DialogScrollArea() const { return *m_scrollArea; }
    // Every reception event of the dialog area's monitor, stamped with the steady clock, goes
    // to each listener added here.
    core::TelemetryFanOut& Listeners() { return m_listeners; }
    // The clock the dialog area's events are stamped with while the link is live (a replay
    // stamps them with the recorded times meanwhile).
    core::MonotonicClock& EventClock() { return m_eventClock; }
    // The link's health in the status bar, and the Connection menu's reconnection switch.
    LinkStatusView& LinkStatus() const { return *m_linkStatus; }
    ReconnectSetting& Reconnection() const { return *m_reconnect; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QMenu* AddMenu(const char* title);
    void AddLinkHealth();
    QSize InitialSize() const;
    void OnDialogFinished();

    MonitorDialog* m_dialog = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_connectionMenu = nullptr;
    QMenu* m_viewMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
    bool m_dialogFinished = false;
    core::TelemetryFanOut m_listeners;
    std::unique_ptr<LinkStatusView> m_linkStatus;
    std::unique_ptr<ReconnectSetting> m_reconnect;
    // The settings file outlives the placement that stores the window's geometry in it.
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<WindowPlacement> m_placement;
    core::SteadyClock m_eventClock;
};

}  // namespace telvix::app
