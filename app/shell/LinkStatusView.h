#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QObject>
#include <QTimer>

#include "core/model/TelemetryListener.h"
#include "serial/link/LinkHealth.h"

namespace telvix::app {

// The health of the link that feeds the window, in a status bar: its state ("connected,
// receiving", "connected, no frame for 4 s", "waiting for the device", ...), frames per second,
// the share of CRC errors over the last minute and the age of the last frame. A link without
// frames, or one waiting for its device, is shown in a warning colour. Refreshed a few times a
// second from the typed events the health is given here, never from the window's controls.
//
// The link is the serial link, or another that feeds the window instead (a remote vehicle):
// the view follows the health of the one in use, and that health alone hears the events.
//
// While frames come, the refresh rides on the first frame after the refresh period, so the
// status bar is repainted with the frame's fields instead of on a wake-up of its own; the
// timer only refreshes a link that has gone quiet (ages, "no frame", a lost device).
class LinkStatusView : public QObject, public core::TelemetryListener {
    Q_OBJECT

  public:
    static constexpr int kRefreshMs = 250;
    // A link without frames (stopped, waiting, quiet, none yet): its text changes by whole
    // seconds.
    static constexpr int kQuietRefreshMs = 1000;

    // `label` goes into the status bar; `health` must outlive this object, or be followed by
    // another before it goes.
    LinkStatusView(serial::LinkHealth& health, QLabel& label);

    // Shows `health` from now on; the receptions go to it.
    void Follow(serial::LinkHealth& health);
    void Refresh();
    // Hides the status while the window shows no link (a session replays), and shows it again.
    void SetShown(bool shown);
    // A reception goes to the health, then refreshes the status once the period is over.
    void OnFrame(const core::FrameEvent& event) override;
    void OnCrcError(const core::CrcErrorEvent& event) override;
    void OnReply(const core::ReplyEvent& event) override;
    // Whether the text is shown in the warning colour.
    bool Warning() const { return m_warning; }
    QString Text() const { return m_label.text(); }
    bool Shown() const { return m_label.isVisible(); }

  private:
    void RefreshIfDue();

    serial::LinkHealth* m_health;
    QLabel& m_label;
    QTimer m_timer;
    QElapsedTimer m_sinceRefresh;
    bool m_warning = false;
};

}  // namespace telvix::app
