#include "app/shell/MainWindow.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>

#include "app/controls/PortListBox.h"
#include "app/dialog/MonitorDialog.h"
#include "app/shell/AppSettings.h"
#include "app/shell/HideEmptyMenu.h"
#include "app/shell/LinkStatusView.h"
#include "app/shell/MenuTail.h"
#include "app/shell/ReconnectSetting.h"
#include "app/shell/RememberedPort.h"
#include "app/shell/ThemeSetting.h"
#include "app/shell/WindowGuidance.h"
#include "app/shell/WindowPlacement.h"
#include "app/shell/WindowTitle.h"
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
    AddQuitEntry();
    AddThemeMenu();
    statusBar()->setSizeGripEnabled(true);
    AddWindowGuidance(*this);
    m_title = new WindowTitle(*this, *m_dialog);
    AddLinkHealth();
    setWindowIcon(m_dialog->windowIcon());
    connect(m_dialog, &QDialog::finished, this, &MainWindow::OnDialogFinished);
    resize(InitialSize());
    m_dialog->Monitor().SetListener(m_listeners, m_eventClock);
    // Where the operator left it last time, fitted to the screens there are now.
    m_placement = std::make_unique<WindowPlacement>(
        *this, *m_settings, [this](QSize wanted, QSize room) { return FittedSize(wanted, room); });
}

// The dialog area, a child widget, goes after the members: it must not reach them then.
MainWindow::~MainWindow() {
    // The title follows the port list, which goes with the dialog area.
    m_dialog->PortList().removeEventFilter(m_title);
    m_dialog->Monitor().ClearListener();
    disconnect(m_linkEvents);
}

// The link's health from the reception events, shown in the status bar; the reconnection switch
// in the Connection menu. A lost device is also told for a while in the status bar's message.
// The health is not a permanent part of the status bar: a message (a lost device, a command
// without reply) takes its place while it lasts, as it could not be seen beside it.
void MainWindow::AddLinkHealth() {
    SerialLink& link = m_dialog->Link();
    auto* label = new QLabel(statusBar());
    statusBar()->addWidget(label, 1);
    m_linkStatus = std::make_unique<LinkStatusView>(link.Health(), *label);
    m_listeners.Add(*m_linkStatus);
    m_reconnect = std::make_unique<ReconnectSetting>(link, *m_connectionMenu);
    m_linkEvents = connect(
        &link, &SerialLink::LinkEventHappened, this,
        [this](const core::LinkEvent& event) {
            if (event.condition == core::LinkCondition::Connected) {
                RememberDevice(m_dialog->Link().DeviceInUse());
                // Perhaps under another name than before it was lost.
                m_title->Refresh();
            }
            if (event.condition == core::LinkCondition::Lost) {
                statusBar()->showMessage(QStringLiteral("Device lost: ") +
                                             QString::fromStdString(std::string(event.detail)),
                                         10000);
            }
            m_linkStatus->Refresh();
        },
        Qt::DirectConnection);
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

// The entry is checked against the list as it is now: the device may have gone since it was
// found, and the list would then select another port.
void MainWindow::ConnectAtStartUp(const StartUpConnection& connection) {
    QString note = QString::fromStdString(connection.note);
    const QString entry = QString::fromStdString(connection.entry);
    const PortListBox& ports = m_dialog->PortList();
    if (!entry.isEmpty() && ports.currentIndex() >= 0 && ports.currentText() == entry) {
        StartLink();
    } else if (!entry.isEmpty()) {
        note = entry + QStringLiteral(" is not listed: nothing was opened");
    }
    if (!note.isEmpty()) {
        statusBar()->showMessage(note);
    }
}

// The bars around the scroll area are laid out first, so that what they take is known.
void MainWindow::GrowToFitDialogArea() {
    if (isMaximized() || isFullScreen()) {
        return;
    }
    layout()->activate();
    const QSize aroundDialogArea = size() - m_scrollArea->size();
    resize(size().expandedTo(aroundDialogArea + m_dialog->minimumSize()));
    m_placement->FitFrameToScreen();
}

QMenu* MainWindow::AddMenu(const char* title) {
    QMenu* menu = menuBar()->addMenu(QString::fromLatin1(title));
    new HideEmptyMenu(*menu);
    return menu;
}

// Last in the File menu, whatever the features add; from any window of the program.
void MainWindow::AddQuitEntry() {
    m_quit = new QAction(QStringLiteral("&Quit"), this);
    m_quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quit->setShortcutContext(Qt::ApplicationShortcut);
    connect(m_quit, &QAction::triggered, this, &QWidget::close);
    new MenuTail(*m_fileMenu, {m_quit});
}

// Last in the View menu, after the windows the features open from there.
void MainWindow::AddThemeMenu() {
    m_theme = new ThemeSetting(*this);
    new MenuTail(*m_viewMenu, {m_theme->Menu().menuAction()});
}

// The dialog area at its natural size with the bars around it.
QSize MainWindow::NaturalSize() const {
    const QSize dialog = m_dialog->minimumSize();
    return {dialog.width(),
            dialog.height() + menuBar()->sizeHint().height() + statusBar()->sizeHint().height()};
}

// Never larger than the screen: the scroll area then makes the rest reachable.
QSize MainWindow::InitialSize() const {
    return FittedSize(NaturalSize(), screen()->availableGeometry().size());
}

// `wanted` bounded to `room`. Cut in height, the dialog area scrolls up and down, and its
// scroll bar takes that much of its width: a window as wide as the area then grows by the bar,
// where the room allows, instead of scrolling sideways as well. The same holds the other way.
QSize MainWindow::FittedSize(QSize wanted, QSize room) const {
    const QSize natural = NaturalSize();
    QSize fitted = wanted.boundedTo(room);
    if (fitted.height() < natural.height() && wanted.width() >= natural.width()) {
        const int bar = m_scrollArea->verticalScrollBar()->sizeHint().width();
        fitted.setWidth(std::min(std::max(fitted.width(), natural.width() + bar), room.width()));
    }
    if (fitted.width() < natural.width() && wanted.height() >= natural.height()) {
        const int bar = m_scrollArea->horizontalScrollBar()->sizeHint().height();
        fitted.setHeight(
            std::min(std::max(fitted.height(), natural.height() + bar), room.height()));
    }
    return fitted;
}

// The dialog area's close sequence runs once, whichever way the window is closed. The program
// ends with this window: its other windows (Trends, the legend) must not keep it running alone.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (!m_dialogFinished) {
        m_dialogFinished = true;
        m_dialog->reject();
    }
    event->accept();
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other != this && other->isVisible()) {
            other->close();
        }
    }
    emit Closed();
}

// The dialog area's own Close entry ended it: the window goes with it.
void MainWindow::OnDialogFinished() {
    if (!m_dialogFinished) {
        m_dialogFinished = true;
        close();
    }
}

}  // namespace telvix::app
