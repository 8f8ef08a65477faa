#include "app/shell/MainWindow.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>

#include "app/dialog/MonitorDialog.h"
#include "app/shell/AppSettings.h"
#include "app/shell/HideEmptyMenu.h"
#include "app/shell/LinkStatusView.h"
#include "app/shell/ReconnectSetting.h"
#include "app/shell/RememberedPort.h"
#include "app/shell/WindowGuidance.h"
#include "app/shell/WindowPlacement.h"
#include "core/TelemetryMonitor.h"
#include "core/display/ControlIds.h"

namespace telvix::app {

MainWindow::MainWindow(LinkOptions options, QWidget* parent)
    : QMainWindow(parent),
      m_dialog(new MonitorDialog(std::move(options))),
      m_settings(NewAppSettingsFile()) {
    // The dialog area becomes a part of this window instead of a window of its own.
    m_dialog->setWindowFlags(Qt::Widget);
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setWidget(m_dialog);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    setCentralWidget(m_scrollArea);
    m_fileMenu = AddMenu("&File");
    m_connectionMenu = AddMenu("&Connection");
    m_viewMenu = AddMenu("&View");
    m_helpMenu = AddMenu("&Help");
    statusBar()->setSizeGripEnabled(true);
    AddWindowGuidance(*this);
    AddLinkHealth();
    setWindowTitle(m_dialog->windowTitle());
    setWindowIcon(m_dialog->windowIcon());
    connect(m_dialog, &QDialog::finished, this, &MainWindow::OnDialogFinished);
    resize(InitialSize());
    m_dialog->Monitor().SetListener(m_listeners, m_eventClock);
    // Where the operator left it last time, fitted to the screens there are now.
    m_placement = std::make_unique<WindowPlacement>(*this, *m_settings);
}

// The dialog area, a child widget, goes after the members: it must not reach them then.
MainWindow::~MainWindow() {
    m_dialog->Monitor().ClearListener();
    m_dialog->Link().SetLinkEventHandler(nullptr);
}

// The link's health from the reception events, shown in the status bar; the reconnection switch
// in the Connection menu. A lost device is also told for a while in the status bar's message.
void MainWindow::AddLinkHealth() {
    SerialLink& link = m_dialog->Link();
    m_listeners.Add(link.Health());
    auto* label = new QLabel(statusBar());
    statusBar()->addPermanentWidget(label, 1);
    m_linkStatus = std::make_unique<LinkStatusView>(link, *label);
    m_listeners.Add(*m_linkStatus);  // after the health it shows
    m_reconnect = std::make_unique<ReconnectSetting>(link, *m_connectionMenu);
    link.SetLinkEventHandler([this](const core::LinkEvent& event) {
        if (event.condition == core::LinkCondition::Connected) {
            RememberDevice(m_dialog->Link().DeviceInUse());
        }
        if (event.condition == core::LinkCondition::Lost) {
            statusBar()->showMessage(
                QStringLiteral("Device lost: ") + QString::fromStdString(std::string(event.detail)),
                10000);
        }
        m_linkStatus->Refresh();
    });
}

bool MainWindow::StartedUp() const {
    return m_dialog->StartedUp();
}

void MainWindow::StartLink() {
    auto* button = qobject_cast<QAbstractButton*>(m_dialog->Control(core::ids::kStartStopButton));
    if (button != nullptr && button->isEnabled() && !m_dialog->Link().Running()) {
        button->click();
    }
}

QMenu* MainWindow::AddMenu(const char* title) {
    QMenu* menu = menuBar()->addMenu(QString::fromLatin1(title));
    new HideEmptyMenu(*menu);
    return menu;
}

// The dialog area at its natural size with the bars around it, but never larger than the
// screen: the scroll area then makes the rest reachable.
QSize MainWindow::InitialSize() const {
    const QSize natural(m_dialog->width(), m_dialog->height() + menuBar()->sizeHint().height() +
                                               statusBar()->sizeHint().height());
    return natural.boundedTo(screen()->availableGeometry().size());
}

// The dialog area's close sequence runs once, whichever way the window is closed.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (!m_dialogFinished) {
        m_dialogFinished = true;
        m_dialog->reject();
    }
    event->accept();
}

// The dialog area's own Close entry ended it: the window goes with it.
void MainWindow::OnDialogFinished() {
    if (!m_dialogFinished) {
        m_dialogFinished = true;
        close();
    }
}

}  // namespace telvix::app
