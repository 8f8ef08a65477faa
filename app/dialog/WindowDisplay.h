#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/dialog/LogBacklog.h"
#include "core/display/DisplayOps.h"

class QWidget;

namespace telvix::app {

class ControlRegistry;
class LogView;

// The display operations of the protocol and display logic carried out on the Qt window:
// texts, colours and enabling by control identifier, repaint requests, the pulse timers and
// the receive log.
//
// Field texts, background colours and receive-log text are kept and applied together at the
// next turn of the event loop, but at most once per screen refresh: a stream of frames costs
// each field one update per refresh (its latest text and colour), not one per frame. Log text
// goes through a LogBacklog, which paces the pane's work.
class WindowDisplay : public QObject, public core::DisplayOps {
    Q_OBJECT

  public:
    using TimerHandler = std::function<void(int timerId)>;

    WindowDisplay(QWidget& dialog, const ControlRegistry& controls, LogView& rxLog);
    ~WindowDisplay() override;

    // Where fired timers go; set once the receiver exists.
    void SetTimerHandler(TimerHandler handler) { m_onTimer = std::move(handler); }
    bool TimerRunning(int timerId) const;

    bool HasPendingUpdates() const;
    // Applies everything kept now, log text included.
    void ApplyPendingUpdates();
    // Forgets log text not shown yet, for a pane being cleared: it would have gone with it.
    void DropPendingRxLog();

    void SetText(int controlId, std::string_view text) override;
    void SetBackColor(int controlId, core::Color color) override;
    void EnableControl(int controlId, bool enabled) override;
    core::Rect ControlRect(int controlId) const override;
    void InvalidateRect(const core::Rect& rect) override;
    void InvalidateAll() override;
    void StartTimer(int timerId, int periodMs) override;
    void StopTimer(int timerId) override;
    void AppendRxLog(std::string_view text) override;

  signals:
    // Every text the logic sets, when it sets it (before it is shown); each watcher connects
    // and disconnects only itself.
    void TextSet(int controlId);

  private:
    QTimer& TimerFor(int timerId);
    void ScheduleApply();
    void OnApplyTimer();
    void ApplyFields();

    QWidget& m_dialog;
    const ControlRegistry& m_controls;
    TimerHandler m_onTimer;
    std::map<int, std::unique_ptr<QTimer>> m_timers;

    std::map<int, std::string> m_pendingTexts;
    std::map<int, core::Color> m_pendingColors;
    LogBacklog m_rxLogBacklog;
    QTimer m_applyTimer;
    qint64 m_refreshMs;
    QElapsedTimer m_sinceApply;
};

}  // namespace telvix::app
