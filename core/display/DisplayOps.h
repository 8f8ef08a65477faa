#pragma once

#include <string_view>

#include "core/display/Colors.h"
#include "core/display/Rect.h"

namespace telvix::core {

// Everything the protocol and display logic may do to the window. The Qt window implements it,
// and so do the in-memory display used by the command-line tool and the tests.
//
// Texts are raw 8-bit bytes as the module sent them (one byte per character, ISO-8859-1);
// a front end that shows them converts them itself.
class DisplayOps {
  public:
    virtual ~DisplayOps() = default;

    // Text of a value field, a label or a button, by control identifier.
    virtual void SetText(int controlId, std::string_view text) = 0;
    // Background of a value field; the field repaints itself.
    virtual void SetBackColor(int controlId, Color color) = 0;
    virtual void EnableControl(int controlId, bool enabled) = 0;
    // The control's rectangle in the window's client pixels.
    virtual Rect ControlRect(int controlId) const = 0;
    // Repaint requests; the background is erased first.
    virtual void InvalidateRect(const Rect& rect) = 0;
    virtual void InvalidateAll() = 0;
    // Starting a timer that already runs restarts its period.
    virtual void StartTimer(int timerId, int periodMs) = 0;
    virtual void StopTimer(int timerId) = 0;
    // Plain append at the very end of the receive log pane, whatever the caret.
    virtual void AppendRxLog(std::string_view text) = 0;
};

}  // namespace telvix::core
