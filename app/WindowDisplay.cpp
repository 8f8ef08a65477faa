#include "WindowDisplay.h"

#include <QWidget>

#include "ControlRegistry.h"
#include "controls/ColorEdit.h"
#include "controls/LogView.h"
#include "layout/ControlText.h"

namespace telvix {

WindowDisplay::WindowDisplay(QWidget& dialog, const ControlRegistry& controls, LogView& rxLog)
    : m_dialog(dialog), m_controls(controls), m_rxLog(rxLog) {}

WindowDisplay::~WindowDisplay() = default;

// Texts arrive as the module's 8-bit characters.
void WindowDisplay::SetText(int controlId, std::string_view text) {
    SetControlText(m_controls.Find(controlId),
                   QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

void WindowDisplay::SetBackColor(int controlId, Color color) {
    if (auto* field = m_controls.Get<ColorEdit>(controlId)) {
        field->SetBackColor(color);
    }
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
    m_rxLog.Append(text);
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
