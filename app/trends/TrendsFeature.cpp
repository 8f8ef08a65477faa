#include "app/trends/TrendsFeature.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>

#include "app/dialog/MonitorDialog.h"
#include "app/shell/MainWindow.h"
#include "app/trends/TrendPlotWidget.h"
#include "app/trends/TrendsWindow.h"
#include "core/display/ControlIds.h"

namespace telvix::app {

namespace {

// Often enough to look live, rare enough to cost little however fast the frames come.
constexpr int kRefreshMilliseconds = 250;

}  // namespace

TrendsFeature::TrendsFeature(MainWindow& window, trend::TrendLimits limits)
    : QObject(&window), m_window(window), m_history(limits), m_recorder(m_history) {
    window.Listeners().Add(m_recorder);
    m_open = window.ViewMenu().addAction(QStringLiteral("&Trends"));
    m_open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    // The shortcut works wherever the focus is in the window, whose dialog area takes keys.
    m_open->setShortcutContext(Qt::ApplicationShortcut);
    connect(m_open, &QAction::triggered, this, &TrendsFeature::Open);

    // A Start begins a new history; the press comes before the dialog area acts on the click.
    auto* startStop =
        qobject_cast<QAbstractButton*>(window.Dialog().Control(core::ids::kStartStopButton));
    if (startStop != nullptr) {
        connect(startStop, &QAbstractButton::pressed, this, &TrendsFeature::NoteStartPressed);
        connect(startStop, &QAbstractButton::clicked, this, &TrendsFeature::OnStartStopClicked);
    }
    m_refresh.setInterval(kRefreshMilliseconds);
    connect(&m_refresh, &QTimer::timeout, this, &TrendsFeature::RefreshNow);
}

TrendsFeature::~TrendsFeature() {
    m_window.Listeners().Remove(m_recorder);
    delete m_trends;
}

void TrendsFeature::Open() {
    if (!m_trends) {
        m_trends = new TrendsWindow(m_history);
        m_trends->setAttribute(Qt::WA_DeleteOnClose);
        m_trends->setWindowIcon(m_window.windowIcon());
        connect(m_trends, &QObject::destroyed, &m_refresh, &QTimer::stop);
    }
    m_trends->show();
    m_trends->raise();
    m_trends->activateWindow();
    m_refresh.start();
    RefreshNow();
}

void TrendsFeature::RefreshNow() {
    const std::size_t frames = m_history.Frames().Size();
    const std::size_t minutes = m_history.Minutes().Size();
    // A full history keeps its size: the newest time tells new samples apart.
    const bool changed = frames != m_seenFrames || minutes != m_seenMinutes ||
                         (m_trends && m_history.Latest() && m_trends->Plot().FollowLive() &&
                          *m_history.Latest() != m_trends->Plot().To());
    m_seenFrames = frames;
    m_seenMinutes = minutes;
    if (m_trends && m_trends->isVisible() && changed) {
        m_trends->Plot().Refresh();
    }
}

void TrendsFeature::NoteStartPressed() {
    m_runningAtPress = m_window.Dialog().Link().Running();
}

void TrendsFeature::OnStartStopClicked() {
    if (!m_runningAtPress) {
        m_recorder.Restart();
        RefreshNow();
    }
}

}  // namespace telvix::app
