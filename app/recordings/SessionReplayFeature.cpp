/*
 * Switches the window between the live link and a recorded session. Open loads the file, stops the
 * link, puts the listeners on the recorded times, disables the command controls and starts
 * playing; Close puts back the window's own clock, clears the display and enables the controls
 * again. m_open tells which of the two holds. A session can come from the menu, from a file
 * dropped on the window or from a caller of Open, and each way ends in the same method. Other
 * features follow along through the Opened, Closed and Restarted signals.
 */
#include "app/recordings/SessionReplayFeature.h"

#include <QAbstractButton>
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>

#include "app/dialog/AppText.h"
#include "app/dialog/MonitorDialog.h"
#include "app/recordings/ReplayBar.h"
#include "app/shell/LinkStatusView.h"
#include "app/shell/MainWindow.h"
#include "app/shell/WindowTitle.h"
#include "core/TelemetryMonitor.h"
#include "core/display/ControlIds.h"

namespace telvix::app {

namespace {

// The controls SetCommandsEnabled switches off while a session is open, when the link they would
// act on is stopped.
constexpr int kCommandButtons[] = {core::ids::kReadProgramButton, core::ids::kWriteProgramButton,
                                   core::ids::kResetButton,       core::ids::kClearBButton,
                                   core::ids::kClearFButton,      core::ids::kClearDButton};

// The menu whose entries click the command buttons.
QMenu* ModuleMenu(MainWindow& window) {
    for (QAction* action : window.menuBar()->actions()) {
        // The menu is found by its caption with the '&' taken out, so "&Module" matches too.
        // Whoever renames the menu must change this text as well, or its entries stay enabled
        // during a replay.
        if (action->menu() != nullptr && action->text().remove('&') == QStringLiteral("Module")) {
            return action->menu();
        }
    }
    return nullptr;
}

// What the replay is doing, where the link's state is told otherwise.
QString ReplayStateText(const ChunkPlayer& player) {
    if (player.Playing()) {
        return QStringLiteral("Replay: playing");
    }
    return player.AtEnd() ? QStringLiteral("Replay: at the end") : QStringLiteral("Replay: paused");
}

// The one local file dropped, if that is what the drag carries. Whether it is a session is for
// opening to tell, with the message File -> Open gives.
QString DroppedFile(const QMimeData* data) {
    // The count is tested before front(), so an empty list is not read. Two files dropped together
    // give an empty text and are ignored.
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1 ||
        !data->urls().front().isLocalFile()) {
        return {};
    }
    return data->urls().front().toLocalFile();
}

}  // namespace

QString SessionReplayFeature::AskForSession(QWidget& parent) {
    return QFileDialog::getOpenFileName(&parent, QStringLiteral("Open Session"), QString(),
                                        QStringLiteral("Telvix sessions (*.telvix)"));
}

// Members are initialised in the order the class declares them; m_reception has to stay declared
// before m_player, which is built on it.
SessionReplayFeature::SessionReplayFeature(MainWindow& window, PathChooser choosePath)
    : QObject(&window),
      m_window(window),
      m_choosePath(std::move(choosePath)),
      m_reception(window, [this] { emit Restarted(); }),
      m_player(m_reception) {
    m_openAction = window.FileMenu().addAction(QStringLiteral("&Open Session..."));
    m_openAction->setShortcut(QKeySequence::Open);
    connect(m_openAction, &QAction::triggered, this, [this] {
        const QString path = m_choosePath(m_window);
        if (!path.isEmpty()) {
            Open(path);
        }
    });
    m_closeAction = window.FileMenu().addAction(QStringLiteral("&Close Session"));
    m_closeAction->setEnabled(false);
    connect(m_closeAction, &QAction::triggered, this, &SessionReplayFeature::Close);

    m_bar = new ReplayBar(m_player, &window);
    window.addToolBar(Qt::TopToolBarArea, m_bar);
    m_bar->hide();
    m_label = new QLabel(window.statusBar());
    window.statusBar()->addWidget(m_label);
    m_label->hide();
    // Both signals are needed: a seek while paused changes the position alone, yet can turn
    // "paused" into "at the end" or back.
    const auto showState = [this] { m_label->setText(ReplayStateText(m_player)); };
    connect(&m_player, &ChunkPlayer::PlayingChanged, this, showState);
    connect(&m_player, &ChunkPlayer::PositionChanged, this, showState);

    // Start returns to the link: the session closes before the dialog area acts on the click.
    if (auto* start =
            qobject_cast<QAbstractButton*>(window.Dialog().Control(core::ids::kStartStopButton))) {
        // Qt emits pressed before clicked, which is what puts the closing first.
        connect(start, &QAbstractButton::pressed, this, &SessionReplayFeature::Close);
    }
    window.setAcceptDrops(true);
    // The filter sees the window's own drag and drop events, so MainWindow needs no handlers for
    // sessions.
    window.installEventFilter(this);
}

SessionReplayFeature::~SessionReplayFeature() {
    Close();
}

bool SessionReplayFeature::Open(const QString& path) {
    // The file is opened before anything in the window is touched, so after a failure the link
    // goes on running and the controls stay as they were.
    if (!m_player.Open(path.toStdString())) {
        QMessageBox::warning(&m_window, QString::fromLatin1(text::kMessageCaption),
                             QString::fromStdString(m_player.Error()));
        return false;
    }
    // When one session replaces another, the link was already dealt with by the first Open.
    if (!m_open && m_window.Dialog().Link().Running()) {
        m_window.Dialog().Link().Stop();
    }
    // The listeners move to the recorded times before the player is rewound and started, so the
    // replay's events do not carry the window's clock.
    m_reception.Listen();
    m_open = true;
    m_path = path;
    m_player.Rewind();
    SetCommandsEnabled(false);
    m_closeAction->setEnabled(true);
    m_bar->Refresh();
    m_bar->show();
    m_window.GrowToFitDialogArea();
    m_window.LinkStatus().SetShown(false);
    m_label->show();
    m_window.Title().SetSession(path);
    // Sent before Play, so that receivers have acted, for instance by ending a recording, when
    // playback starts.
    emit Opened(path);
    m_player.Play();
    return true;
}

// Does nothing without an open session, so Start and the destructor can call it at any time. The
// flag is cleared first, so a call made from within returns at once. The link is left stopped, and
// m_path keeps the last session's name.
void SessionReplayFeature::Close() {
    if (!m_open) {
        return;
    }
    m_open = false;
    m_player.Close();
    m_bar->hide();
    m_label->hide();
    m_window.LinkStatus().SetShown(true);
    m_closeAction->setEnabled(false);
    SetCommandsEnabled(true);
    core::TelemetryMonitor& monitor = m_window.Dialog().Monitor();
    monitor.SetListener(m_window.Listeners(), m_window.EventClock());
    monitor.ResetDisplay();
    // Keeps the link's first bytes from being read as the continuation of the session's last ones.
    monitor.ResetReceivePosition();
    m_window.Title().SetSession(QString());
    emit Closed();
}

void SessionReplayFeature::SetCommandsEnabled(bool enabled) {
    for (const int id : kCommandButtons) {
        if (QWidget* button = m_window.Dialog().Control(id)) {
            button->setEnabled(enabled);
        }
    }
    if (QMenu* module = ModuleMenu(m_window)) {
        for (QAction* entry : module->actions()) {
            entry->setEnabled(enabled);
        }
    }
}

// Accepting the DragEnter is what lets Qt deliver the Drop later. Drags that are not one local
// file pass on to the usual handling; an accepted drop counts as handled even when Open then
// fails.
bool SessionReplayFeature::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window && event->type() == QEvent::DragEnter) {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        if (!DroppedFile(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
            return true;
        }
    }
    if (watched == &m_window && event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = DroppedFile(drop->mimeData());
        if (!path.isEmpty()) {
            drop->acceptProposedAction();
            Open(path);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace telvix::app
