#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/display/Colors.h"
#include "core/display/DisplayOps.h"
#include "core/display/Rect.h"

namespace telvix::core {

// The display operations kept in memory: the current state of every control, the repaint
// requests, the running timers and the receive log. The command-line tool runs the core on it
// (what it prints comes from the core's typed events) and the tests inspect it.
class MemoryDisplay : public DisplayOps {
  public:
    struct Control {
        std::string text;
        std::optional<Color> background;  // none until first set
        bool enabled = true;

        friend bool operator==(const Control&, const Control&) = default;
    };

    // One repaint request: a rectangle, or the whole window.
    struct Invalidation {
        bool wholeWindow = false;
        Rect rect;

        friend bool operator==(const Invalidation&, const Invalidation&) = default;
    };

    void SetText(int controlId, std::string_view text) override;
    void SetBackColor(int controlId, Color color) override;
    void EnableControl(int controlId, bool enabled) override;
    Rect ControlRect(int controlId) const override;
    void InvalidateRect(const Rect& rect) override;
    void InvalidateAll() override;
    void StartTimer(int timerId, int periodMs) override;
    void StopTimer(int timerId) override;
    void AppendRxLog(std::string_view text) override;

    // A control never touched reads as empty, without background and enabled.
    const Control& ControlState(int controlId) const;
    const std::string& Text(int controlId) const { return ControlState(controlId).text; }
    std::optional<Color> Background(int controlId) const {
        return ControlState(controlId).background;
    }
    bool Enabled(int controlId) const { return ControlState(controlId).enabled; }
    // Every control touched so far, by identifier.
    const std::map<int, Control>& Controls() const { return m_controls; }

    // Rectangles default to DefaultControlRect until set.
    void SetControlRect(int controlId, const Rect& rect);
    // A distinct, deterministic 30 x 20 cell per identifier, laid out ten to a row.
    static Rect DefaultControlRect(int controlId);

    const std::vector<Invalidation>& Invalidations() const { return m_invalidations; }
    void ClearInvalidations() { m_invalidations.clear(); }

    // Timer identifier to period in milliseconds, for every timer started and not stopped.
    const std::map<int, int>& RunningTimers() const { return m_timers; }
    bool TimerRunning(int timerId) const { return m_timers.contains(timerId); }

    const std::string& RxLog() const { return m_rxLog; }
    void ClearRxLog() { m_rxLog.clear(); }

  private:
    std::map<int, Control> m_controls;
    std::map<int, Rect> m_rects;
    std::vector<Invalidation> m_invalidations;
    std::map<int, int> m_timers;
    std::string m_rxLog;
};

}  // namespace telvix::core
