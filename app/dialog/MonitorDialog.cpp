#include "app/dialog/MonitorDialog.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <array>

#include "app/Resources.h"
#include "app/commands/CommandFeedback.h"
#include "app/commands/CommandPanel.h"
#include "app/controls/LogView.h"
#include "app/controls/PortListBox.h"
#include "app/dialog/AboutDialog.h"
#include "app/dialog/AppText.h"
#include "app/dialog/WindowDisplay.h"
#include "app/indicators/FieldTips.h"
#include "app/indicators/IndicatorPainter.h"
#include "app/indicators/IndicatorTips.h"
#include "app/layout/ControlFactory.h"
#include "app/layout/ControlText.h"
#include "core/TelemetryMonitor.h"
#include "core/display/ControlIds.h"

namespace telvix::app {
namespace {

constexpr std::array<int, 4> kPulseTimers{
    core::ids::kTimerRemoteUnlock, core::ids::kTimerRemoteLock, core::ids::kTimerRemoteTrunkOpen,
    core::ids::kTimerRearmSignal};

// A fixed-size window with a close button and no minimise or maximise button.
constexpr Qt::WindowFlags kWindowFlags = Qt::Dialog | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                         Qt::MSWindowsFixedSizeDialogHint;

}  // namespace

MonitorDialog::MonitorDialog(QWidget* parent) : MonitorDialog(LinkOptions{}, parent) {}

MonitorDialog::MonitorDialog(LinkOptions options, QWidget* parent)
    : QDialog(parent, kWindowFlags), m_units(UnitsForTemplate(DialogFont(), MainDialogTemplate())) {
    LoadResources();
    setFont(DialogFont());
    BuildDialog(this, MainDialogTemplate(), m_units, m_controls);
    m_rxLog = m_controls.Get<LogView>(core::ids::kRxLog);
    m_txLog = m_controls.Get<LogView>(core::ids::kTxLog);
    m_portList = m_controls.Get<PortListBox>(core::ids::kPortList);
    m_display = std::make_unique<WindowDisplay>(*this, m_controls, *m_rxLog);
    m_monitor = std::make_unique<core::TelemetryMonitor>(*m_display);
    m_display->SetTimerHandler([this](int timerId) { m_monitor->OnTimer(timerId); });
    m_link = std::make_unique<SerialLink>(*this, *m_portList, *Control(core::ids::kStartStopButton),
                                          *m_monitor, std::move(options));
    m_commandRoute = std::make_unique<CommandRoute>(m_link->Queue());
    m_commands = std::make_unique<CommandPanel>(m_controls, *m_commandRoute, *m_txLog, *m_monitor);
    m_feedback = std::make_unique<CommandFeedback>(m_controls, [this] { return LinkRunning(); });
    connect(m_commands.get(), &CommandPanel::ProgramCorrected, m_feedback.get(),
            &CommandFeedback::OnProgramCorrected);
    connect(
        m_display.get(), &WindowDisplay::TextSet, this,
        [this](int controlId) {
            if (controlId == core::ids::kProgramReadback) {
                m_feedback->OnReadProgramReply();
            }
        },
        Qt::DirectConnection);
    m_indicatorTips = std::make_unique<IndicatorTips>(*this, m_controls, m_monitor->Indicators());
    DescribeFields(m_controls);
    ConnectControls();
    InitDialog();
}

MonitorDialog::~MonitorDialog() {
    m_link->Shutdown();
    StopPulseTimers();
}

// The order matters: the images exist before the repaint that the display reset requests, the
// worker exists before the port list is filled, and the receive position is reset last, after
// everything that could touch the receiver.
void MonitorDialog::InitDialog() {
    m_controls.Get<QCheckBox>(core::ids::kShowLogCheck)->setChecked(m_bShowLog != 0);
    BuildWindowMenu();
    setWindowIcon(AppIcon());
    setWindowTitle(QString::fromLatin1(text::kTitlePrefix) + QString::fromLatin1(text::kVersion));
    m_images.Build(HighestDevicePixelRatio(), HasDarkBackground(palette()));
    if (!m_link->Create()) {
        QMessageBox::critical(nullptr, QString::fromLatin1(text::kMessageCaption),
                              QString::fromLatin1(text::kWorkerNotCreated));
        return;
    }
    m_link->FillPortList();
    m_monitor->ResetDisplay();
    // The window is first shown in its reset state, not a refresh later.
    m_display->ApplyPendingUpdates();
    SetInitialProgram();
    m_monitor->ResetReceivePosition();
    m_bStartedUp = true;
}

// The desktop's own window menu cannot be extended, so the window's background carries one.
void MonitorDialog::BuildWindowMenu() {
    m_windowMenu.addAction(QString::fromLatin1(text::kCloseEntry), this, &QDialog::close);
    m_windowMenu.addSeparator();
    m_windowMenu.addAction(QString::fromLatin1(text::kAboutEntry), this,
                           &MonitorDialog::ShowAboutBox);
}

void MonitorDialog::SetInitialProgram() {
    auto* entry = m_controls.Get<QLineEdit>(core::ids::kProgramEntry);
    entry->setMaxLength(text::kProgramMaxLength);
    SetControlText(entry, QString::fromLatin1(text::kInitialProgram));
}

void MonitorDialog::ConnectControls() {
    connect(m_controls.Get<QCheckBox>(core::ids::kShowLogCheck), &QCheckBox::clicked, this,
            &MonitorDialog::OnShowLog);
    connect(m_controls.Get<QAbstractButton>(core::ids::kStartStopButton), &QAbstractButton::clicked,
            this, &MonitorDialog::OnStartStop);
}

// While the link runs the button stops it, whatever its caption. A new connection starts from
// a reset display; its first notification is handled only after this returns.
void MonitorDialog::OnStartStop() {
    if (m_entryLink != nullptr && m_entryLink->Running()) {
        m_entryLink->Stop();
        return;
    }
    if (m_link->Running()) {
        m_link->Stop();
        return;
    }
    ReadShowLog();
    const std::string entry = m_portList->currentText().trimmed().toStdString();
    if (m_entryLink != nullptr && m_entryLink->Serves(entry)) {
        m_entryLink->Start(entry);
    } else {
        m_link->Start();
    }
    m_monitor->ResetDisplay();
}

void MonitorDialog::SetEntryLink(EntryLink* link) {
    m_entryLink = link;
    m_commandRoute->SetEntryLink(link);
}

bool MonitorDialog::LinkRunning() const {
    return m_link->Running() || m_commandRoute->EntryRunning();
}

std::string MonitorDialog::LinkInUse() const {
    if (m_entryLink != nullptr && m_entryLink->Running()) {
        return m_entryLink->RunningEntry();
    }
    return m_link->ConnectedDevicePath();
}

void MonitorDialog::OnByteReceived(std::uint8_t byte) {
    m_monitor->OnByteReceived(byte);
}

// Both panes are emptied on every click; the stored state governs the next command's log.
void MonitorDialog::OnShowLog() {
    ReadShowLog();
    m_display->DropPendingRxLog();
    m_rxLog->Clear();
    m_txLog->Clear();
}

void MonitorDialog::ReadShowLog() {
    m_bShowLog = m_controls.Get<QCheckBox>(core::ids::kShowLogCheck)->isChecked() ? 1 : 0;
    m_commands->SetShowLog(m_bShowLog != 0);
}

void MonitorDialog::ShowAboutBox() {
    AboutDialog about(this);
    about.exec();
}

// The worker goes first: nothing it reports may reach a window that is closing.
void MonitorDialog::reject() {
    m_link->Shutdown();
    StopPulseTimers();
    QDialog::reject();
}

void MonitorDialog::StopPulseTimers() {
    for (int timerId : kPulseTimers) {
        m_display->StopTimer(timerId);
    }
}

void MonitorDialog::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    PaintIndicators(painter, event->region(), m_monitor->Indicators(), m_images, m_controls);
}

// A theme of the other brightness takes the unlit lamps drawn for it.
void MonitorDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange &&
        HasDarkBackground(palette()) != m_images.ForDarkBackground()) {
        m_images.Build(HighestDevicePixelRatio(), HasDarkBackground(palette()));
        update();
    }
}

// Keys that the focused control did not take end here: neither Esc nor Enter closes the
// window or presses a button.
void MonitorDialog::keyPressEvent(QKeyEvent* event) {
    event->ignore();
}

// Tab and Shift+Tab go to the focused control but never move the focus.
bool MonitorDialog::focusNextPrevChild(bool) {
    return true;
}

void MonitorDialog::contextMenuEvent(QContextMenuEvent* event) {
    m_windowMenu.exec(event->globalPos());
}

}  // namespace telvix::app
