#pragma once

#include <QMainWindow>
#include <memory>

#include "app/link/SerialLink.h"
#include "app/shell/StartUpConnection.h"
#include "core/model/TelemetryFanOut.h"
#include "core/protocol/MonotonicClock.h"

class QAction;
class QMenu;
class QScrollArea;
class QSettings;

namespace telvix::app {

class LinkStatusView;
class MonitorDialog;
class ReconnectSetting;
class ThemeSetting;
class WindowPlacement;
class WindowTitle;

// The application window: the monitor's dialog area in the middle, unchanged, with a menu bar
// above it and a status bar below. Menus are filled by the features that own their entries; a
// menu without entries is not shown. Closing the window (also File -> Quit, Ctrl+Q) runs the
// dialog area's close sequence and closes every other window of the program: the program ends
// with it. The dialog area's own Close entry closes the window.
class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    explicit MainWindow(LinkOptions options, QWidget* parent = nullptr);
    ~MainWindow() override;

    // False when the dialog area had to give up at start-up (already reported).
    bool StartedUp() const;
    // As if Start were pressed, when it can be (a port is listed and the link is not in use).
    void StartLink();
    // --connect: opens the connection's entry, as Start would, when the port list shows it, and
    // nothing otherwise; its note, or why nothing was opened, goes to the status bar.
    void ConnectAtStartUp(const StartUpConnection& connection);
    // Grows the window, as far as its screen allows, until the dialog area needs no scrolling:
    // a bar shown beside it (a session's replay bar) would take its room otherwise.
    void GrowToFitDialogArea();

    MonitorDialog& Dialog() const { return *m_dialog; }
    QMenu& FileMenu() const { return *m_fileMenu; }
    QMenu& ConnectionMenu() const { return *m_connectionMenu; }
    QMenu& ViewMenu() const { return *m_viewMenu; }
    QMenu& HelpMenu() const { return *m_helpMenu; }
    QAction& QuitAction() const { return *m_quit; }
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
    // View -> Theme, last in the View menu.
    ThemeSetting& ThemeChoice() const { return *m_theme; }
    // The caption, with the port, remote vehicle or session file the window shows.
    WindowTitle& Title() const { return *m_title; }

  signals:
    // The window has closed: the program is to end.
    void Closed();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QMenu* AddMenu(const char* title);
    void AddQuitEntry();
    void AddThemeMenu();
    void AddLinkHealth();
    QSize NaturalSize() const;
    QSize InitialSize() const;
    QSize FittedSize(QSize wanted, QSize room) const;
    void OnDialogFinished();

    MonitorDialog* m_dialog = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_connectionMenu = nullptr;
    QMenu* m_viewMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
    QAction* m_quit = nullptr;
    bool m_dialogFinished = false;
    core::TelemetryFanOut m_listeners;
    std::unique_ptr<LinkStatusView> m_linkStatus;
    std::unique_ptr<ReconnectSetting> m_reconnect;
    // The link's events reaching the status bar and title; ended before the members go.
    QMetaObject::Connection m_linkEvents;
    WindowTitle* m_title = nullptr;
    ThemeSetting* m_theme = nullptr;
    // The settings file outlives the placement that stores the window's geometry in it.
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<WindowPlacement> m_placement;
    core::SteadyClock m_eventClock;
};

}  // namespace telvix::app
