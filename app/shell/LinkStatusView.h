#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QObject>
#include <QTimer>

#include "core/model/TelemetryListener.h"

namespace telvix::app {

class SerialLink;

// The link's health in a status bar: its state ("connected, receiving", "connected, no frame
// for 4 s", "waiting for the device", ...), frames per second, the share of CRC errors over
// the last minute and the age of the last frame. A link without frames, or one waiting for
// its device, is shown in a warning colour. Refreshed a few times a second from the typed
// events the link's health was given, never from the window's controls.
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

    // `label` goes into the status bar; the link must outlive this object.
    LinkStatusView(SerialLink& link, QLabel& label);

    void Refresh();
    // A reception refreshes the status once the period is over: told after the link's health.
    void OnFrame(const core::FrameEvent& event) override;
    void OnCrcError(const core::CrcErrorEvent& event) override;
    void OnReply(const core::ReplyEvent& event) override;
    // Whether the text is shown in the warning colour.
    bool Warning() const { return m_warning; }
    QString Text() const { return m_label.text(); }

  private:
    void RefreshIfDue();

    SerialLink& m_link;
    QLabel& m_label;
    QTimer m_timer;
    QElapsedTimer m_sinceRefresh;
    bool m_warning = false;
};

}  // namespace telvix::app
