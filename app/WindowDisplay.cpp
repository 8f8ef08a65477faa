#include "WindowDisplay.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "ControlRegistry.h"
#include "controls/ColorEdit.h"
#include "controls/LogTail.h"
#include "controls/LogView.h"
#include "layout/ControlText.h"

namespace telvix {
namespace {

// Kept log text is cut down to what the pane would keep once it grows past this size, or past
// twice what the last cut left, whichever is more, so cutting stays rare.
constexpr std::size_t kRxLogTrimSize = 1 << 20;
// The pane's appends take at most this share of the thread's time while text keeps coming.
constexpr qint64 kRxLogTimeShareDivisor = 10;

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
      m_rxLog(rxLog),
      m_rxLogTrimAt(kRxLogTrimSize),
      m_refreshMs(ScreenRefreshMs()) {
    m_applyTimer.setSingleShot(true);
    QObject::connect(&m_applyTimer, &QTimer::timeout, [this] { OnApplyTimer(); });
    m_sinceApply.start();
    m_sinceRxLogApply.start();
}

WindowDisplay::~WindowDisplay() = default;

void WindowDisplay::SetText(int controlId, std::string_view text) {
    m_pendingTexts[controlId] = text;
    ScheduleApply();
}

void WindowDisplay::SetBackColor(int controlId, Color color) {
    m_pendingColors[controlId] = color;
    ScheduleApply();
}

void WindowDisplay::EnableControl(int controlId, bool enabled) {
    if (QWidget* control = m_controls.Find(controlId)) {
        control->setEnabled(enabled);
    }
}

// Every control is a direct child of the dialog, so its geometry is in client pixels.
Rect WindowDisplay::ControlRect(int controlId) const {
    const QWidget* control = m_controls.Find(controlId);
    if (control == nullptr) {
        return {};
    }
    const QRect area = control->geometry();
    return {area.x(), area.y(), area.x() + area.width(), area.y() + area.height()};
}

// A repaint of the dialog erases its background first and repaints the controls above it.
void WindowDisplay::InvalidateRect(const Rect& rect) {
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
    m_pendingRxLog.append(text);
    if (m_pendingRxLog.size() > m_rxLogTrimAt) {
        m_pendingRxLog = LogTailThatStays(m_pendingRxLog, LogView::kMaxLines);
        m_rxLogTrimAt = std::max(kRxLogTrimSize, 2 * m_pendingRxLog.size());
    }
    ScheduleApply();
}

bool WindowDisplay::HasPendingUpdates() const {
    return !m_pendingTexts.empty() || !m_pendingColors.empty() || !m_pendingRxLog.empty();
}

void WindowDisplay::ApplyPendingUpdates() {
    m_applyTimer.stop();
    ApplyFields();
    ApplyRxLog();
}

void WindowDisplay::DropPendingRxLog() {
    m_pendingRxLog.clear();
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
    if (MsUntilRxLogDue() == 0) {
        ApplyRxLog();
    }
    if (!m_pendingRxLog.empty()) {
        m_applyTimer.start(static_cast<int>(std::max(m_refreshMs, MsUntilRxLogDue())));
    }
}

// Texts arrive as the module's 8-bit characters.
void WindowDisplay::ApplyFields() {
    for (const auto& [controlId, text] : m_pendingTexts) {
        SetControlText(m_controls.Find(controlId),
                       QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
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

void WindowDisplay::ApplyRxLog() {
    if (m_pendingRxLog.empty()) {
        return;
    }
    QElapsedTimer cost;
    cost.start();
    m_rxLog.Append(m_pendingRxLog);
    m_pendingRxLog.clear();
    m_rxLogTrimAt = kRxLogTrimSize;
    m_rxLogApplyMs = cost.elapsed();
    m_sinceRxLogApply.restart();
}

qint64 WindowDisplay::MsUntilRxLogDue() const {
    const qint64 rest = m_rxLogApplyMs * (kRxLogTimeShareDivisor - 1);
    return std::max<qint64>(0, rest - m_sinceRxLogApply.elapsed());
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

}  // namespace telvix
