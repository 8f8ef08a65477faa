#pragma once

#include <QTimer>
#include <functional>
#include <map>
#include <memory>

#include "display/DisplayOps.h"

class QWidget;

namespace telvix {

class ControlRegistry;
class LogView;

// The display operations of the protocol and display logic carried out on the Qt window:
// texts, colours and enabling by control identifier, repaint requests, the pulse timers and
// the receive log.
class WindowDisplay : public DisplayOps {
  public:
    using TimerHandler = std::function<void(int timerId)>;

    WindowDisplay(QWidget& dialog, const ControlRegistry& controls, LogView& rxLog);
    ~WindowDisplay() override;

    // Where fired timers go; set once the receiver exists.
    void SetTimerHandler(TimerHandler handler) { m_onTimer = std::move(handler); }
    bool TimerRunning(int timerId) const;

    void SetText(int controlId, std::string_view text) override;
    void SetBackColor(int controlId, Color color) override;
    void EnableControl(int controlId, bool enabled) override;
    Rect ControlRect(int controlId) const override;
    void InvalidateRect(const Rect& rect) override;
    void InvalidateAll() override;
    void StartTimer(int timerId, int periodMs) override;
    void StopTimer(int timerId) override;
    void AppendRxLog(std::string_view text) override;

  private:
    QTimer& TimerFor(int timerId);

    QWidget& m_dialog;
    const ControlRegistry& m_controls;
    LogView& m_rxLog;
    TimerHandler m_onTimer;
    std::map<int, std::unique_ptr<QTimer>> m_timers;
};

}  // namespace telvix
