/*
 * Records what the core asks of a display instead of drawing it. Texts, colours and enabled states
 * share one map keyed by control identifier, where the last write wins, while repaint requests and
 * received text accumulate in call order until cleared. Rectangles have a map of their own, so
 * placing a control does not make it count as touched.
 */
#include "core/display/MemoryDisplay.h"

namespace telvix::core {

namespace {

constexpr int kCellWidth = 60;
constexpr int kCellHeight = 50;
constexpr int kRectWidth = 30;
constexpr int kRectHeight = 20;
constexpr int kCellsPerRow = 10;

}  // namespace

void MemoryDisplay::SetText(int controlId, std::string_view text) {
    m_controls[controlId].text = text;
}

void MemoryDisplay::SetBackColor(int controlId, Color color) {
    m_controls[controlId].background = color;
}

void MemoryDisplay::EnableControl(int controlId, bool enabled) {
    m_controls[controlId].enabled = enabled;
}

Rect MemoryDisplay::ControlRect(int controlId) const {
    const auto found = m_rects.find(controlId);
    return found != m_rects.end() ? found->second : DefaultControlRect(controlId);
}

void MemoryDisplay::InvalidateRect(const Rect& rect) {
    m_invalidations.push_back({false, rect});
}

void MemoryDisplay::InvalidateAll() {
    m_invalidations.push_back({true, {}});
}

void MemoryDisplay::StartTimer(int timerId, int periodMs) {
    m_timers[timerId] = periodMs;
}

void MemoryDisplay::StopTimer(int timerId) {
    m_timers.erase(timerId);
}

void MemoryDisplay::AppendRxLog(std::string_view text) {
    m_rxLog += text;
}

const MemoryDisplay::Control& MemoryDisplay::ControlState(int controlId) const {
    // One shared default object lets this const method return a reference for an unknown
    // identifier without inserting it.
    static const Control untouched;
    const auto found = m_controls.find(controlId);
    return found != m_controls.end() ? found->second : untouched;
}

void MemoryDisplay::SetControlRect(int controlId, const Rect& rect) {
    m_rects[controlId] = rect;
}

Rect MemoryDisplay::DefaultControlRect(int controlId) {
    const int cell = controlId < 0 ? -controlId : controlId;
    // Identifier 1014 falls in column 4 of row 101, so its rectangle is {240, 5050, 270, 5070}.
    const int left = (cell % kCellsPerRow) * kCellWidth;
    const int top = (cell / kCellsPerRow) * kCellHeight;
    return {left, top, left + kRectWidth, top + kRectHeight};
}

}  // namespace telvix::core
