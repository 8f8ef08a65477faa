#pragma once

#include <QLabel>
#include <QObject>
#include <QTimer>

namespace telvix {

class SerialLink;

// The link's health in a status bar: its state ("connected, receiving", "connected, no frame
// for 4 s", "waiting for the device", ...), frames per second, the share of CRC errors over
// the last minute and the age of the last frame. A link without frames, or one waiting for
// its device, is shown in a warning colour. Refreshed a few times a second from the typed
// events the link's health was given, never from the window's controls.
class LinkStatusView : public QObject {
    Q_OBJECT

  public:
    static constexpr int kRefreshMs = 250;

    // `label` goes into the status bar; the link must outlive this object.
    LinkStatusView(SerialLink& link, QLabel& label);

    void Refresh();
    // Whether the text is shown in the warning colour.
    bool Warning() const { return m_warning; }
    QString Text() const { return m_label.text(); }

  private:
    SerialLink& m_link;
    QLabel& m_label;
    QTimer m_timer;
    bool m_warning = false;
};

}  // namespace telvix
