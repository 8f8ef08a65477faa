#include "app/dialog/WindowDisplay.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "app/controls/ColorEdit.h"
#include "app/controls/LogView.h"
#include "app/dialog/ControlRegistry.h"
#include "app/layout/ControlText.h"

namespace telvix::app {
namespace {

qint64 ScreenRefreshMs() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal hertz = screen != nullptr ? screen->refreshRate() : 0;
    const qint64 ms = hertz > 1 ? std::llround(1000.0 / hertz) : 16;
    return std::clamp<qint64>(ms, 4, 50);
}

}  // namespace

WindowDisplay::WindowDisplay(QWidget& dialog, const ControlRegistry& controls, LogView& rxLog)
    : m_dialog(dialog),
      m_controls(controls),
      m_rxLogBacklog(rxLog),
      m_refreshMs(ScreenRefreshMs()) {
    m_applyTimer.setSingleShot(true);
    QObject::connect(&m_applyTimer, &QTimer::timeout, [this] { OnApplyTimer(); });
    m_sinceApply.start();
}

WindowDisplay::~WindowDisplay() = default;

void WindowDisplay::SetText(int controlId, std::string_view text) {
    m_pendingTexts[controlId] = text;
    ScheduleApply();
    emit TextSet(controlId);
}

void WindowDisplay::SetBackColor(int controlId, core::Color color) {
    m_pendingColors[controlId] = color;
    ScheduleApply();
}

void WindowDisplay::EnableControl(int controlId, bool enabled) {
    if (QWidget* control = m_controls.Find(controlId)) {
        control->setEnabled(enabled);
    }
}

// Every control is a direct child of the dialog, so its geometry is in client pixels.
core::Rect WindowDisplay::ControlRect(int controlId) const {
    const QWidget* control = m_controls.Find(controlId);
    if (control == nullptr) {
        return {};
    }
    const QRect area = control->geometry();
    return {area.x(), area.y(), area.x() + area.width(), area.y() + area.height()};
}

// A repaint of the dialog erases its background first and repaints the controls above it.
void WindowDisplay::InvalidateRect(const core::Rect& rect) {
    m_dialog.update(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void WindowDisplay::InvalidateAll() {
    m_dialog.update();
}

// QTimer::start restarts a running timer's period, which is what a restarted pulse needs.
void WindowDisplay::StartTimer(int timerId, int periodMs) {
    TimerFor(timerId).start(periodMs);
}

void WindowDisplay::StopTimer(int timerId) {
    const auto found = m_timers.find(timerId);
    if (found != m_timers.end()) {
        found->second->stop();
    }
}

bool WindowDisplay::TimerRunning(int timerId) const {
    const auto found = m_timers.find(timerId);
    return found != m_timers.end() && found->second->isActive();
}

void WindowDisplay::AppendRxLog(std::string_view text) {
    m_rxLogBacklog.Add(text);
    ScheduleApply();
}

bool WindowDisplay::HasPendingUpdates() const {
    return !m_pendingTexts.empty() || !m_pendingColors.empty() || !m_rxLogBacklog.Empty();
}

void WindowDisplay::ApplyPendingUpdates() {
    m_applyTimer.stop();
    ApplyFields();
    m_rxLogBacklog.Feed(LogBacklog::Amount::All);
}

void WindowDisplay::DropPendingRxLog() {
    m_rxLogBacklog.Drop();
}

// The first change after a quiet spell is applied at the next turn of the event loop; later
// ones wait for the rest of the refresh period.
void WindowDisplay::ScheduleApply() {
    if (m_applyTimer.isActive()) {
        return;
    }
    m_applyTimer.start(static_cast<int>(std::max<qint64>(0, m_refreshMs - m_sinceApply.elapsed())));
}

void WindowDisplay::OnApplyTimer() {
    ApplyFields();
    if (m_rxLogBacklog.MsUntilDue() == 0) {
        m_rxLogBacklog.Feed(LogBacklog::Amount::Slice);
    }
    if (m_rxLogBacklog.Empty()) {
        return;
    }
    // Once the text has stopped coming the rest follows slice by slice at every turn of the
    // event loop: the window is done soon after a flood ends, and still answers meanwhile.
    if (m_rxLogBacklog.Settled()) {
        m_applyTimer.start(0);
        return;
    }
    m_applyTimer.start(static_cast<int>(std::max(m_refreshMs, m_rxLogBacklog.MsUntilDue())));
}

// Texts arrive as the module's 8-bit characters. A field whose text stays as it is keeps it
// untouched: setting it anew would repaint it.
void WindowDisplay::ApplyFields() {
    for (const auto& [controlId, text] : m_pendingTexts) {
        QWidget* control = m_controls.Find(controlId);
        const QString shown = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
        if (ControlText(control) != shown) {
            SetControlText(control, shown);
        }
    }
    for (const auto& [controlId, color] : m_pendingColors) {
        if (auto* field = m_controls.Get<ColorEdit>(controlId)) {
            field->SetBackColor(color);
        }
    }
    m_pendingTexts.clear();
    m_pendingColors.clear();
    m_sinceApply.restart();
}

QTimer& WindowDisplay::TimerFor(int timerId) {
    std::unique_ptr<QTimer>& timer = m_timers[timerId];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, [this, timerId] {
            if (m_onTimer) {
                m_onTimer(timerId);
            }
        });
    }
    return *timer;
}

}  // namespace telvix::app
