#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "MonitorDialog.h"
#include "WindowDisplay.h"
#include "discovery/PortNameSource.h"
#include "protocol/TelemetryFrame.h"

namespace telvix::test {

// Runs the event loop until `condition` holds; false when it still does not after `timeoutMs`,
// which only guards against a hang. Unlike QTest::qWaitFor, which sleeps between rounds of
// events, the loop sleeps only while no event is due, so the link's bytes flow at full speed.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 20000) {
    if (condition()) {
        return true;
    }
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition()) {
            loop.quit();
        }
    });
    poll.start(2);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return condition();
}

// Port names for the window instead of the machine's; changed names are picked up by the
// window's rescan as a device change.
class FixedPortNames : public PortNameSource {
  public:
    explicit FixedPortNames(std::vector<std::string> names = {}, int error = 0) {
        Set(std::move(names), error);
    }
    void Set(std::vector<std::string> names, int error = 0) {
        m_scan.names = std::move(names);
        m_scan.error = error;
    }
    PortScan ScanPorts() override { return m_scan; }

  private:
    PortScan m_scan;
};

// A window that finds no port on the machine, whatever the machine has.
inline LinkOptions NoPorts() {
    static FixedPortNames none;
    LinkOptions options;
    options.portNames = &none;
    return options;
}

inline LinkOptions WithPorts(FixedPortNames& names, std::vector<std::string> extraPorts = {}) {
    LinkOptions options;
    options.portNames = &names;
    options.extraPorts = std::move(extraPorts);
    return options;
}

// Plays the operator in front of message boxes: every box that comes up is noted and, unless
// told otherwise, dismissed with its OK button, the way a person would.
class MessageBoxOperator {
  public:
    MessageBoxOperator() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Look(); });
        m_poll.start(5);
    }

    // Boxes from now on go to `action` instead of being dismissed.
    void OnShown(std::function<void(QMessageBox&)> action) { m_action = std::move(action); }
    static QMessageBox* OpenBox() {
        return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    }

    // The texts of the boxes seen, first lines only.
    const std::vector<std::string>& Seen() const { return m_seen; }

  private:
    void Look() {
        QMessageBox* box = OpenBox();
        if (box == nullptr || box == m_current) {
            return;
        }
        m_current = box;
        m_seen.push_back(box->text().section('\n', 0, 0).toStdString());
        if (m_action) {
            m_action(*box);
        } else {
            box->button(QMessageBox::Ok)->click();
        }
    }

    QTimer m_poll;
    // Boxes live on the stack, so a new one may have the address of the last one.
    QPointer<QMessageBox> m_current;
    std::function<void(QMessageBox&)> m_action;
    std::vector<std::string> m_seen;
};

// Runs the event loop until the window has shown every field text, colour and log line it
// was given; false when it did not within the time that guards against a hang.
inline bool WaitForDisplay(const MonitorDialog& dialog) {
    return WaitUntil([&dialog] { return !dialog.Display().HasPendingUpdates(); });
}

// Feeds a frame's bytes to the window's byte handler, as the serial link does, and waits until
// the window shows what they changed.
inline void FeedBytes(MonitorDialog& dialog, std::string_view bytes) {
    for (char byte : bytes) {
        dialog.OnByteReceived(static_cast<std::uint8_t>(byte));
    }
    WaitForDisplay(dialog);
}

inline void FeedFrame(MonitorDialog& dialog, std::string_view text) {
    FeedBytes(dialog, EncodeTelemetryFrame(text));
}

// The window as drawn, in logical pixels.
inline QImage Grab(QWidget& window) {
    QImage image = window.grab().toImage();
    return image.scaled(window.size());
}

inline int CountPixels(const QImage& image, const QRect& area,
                       const std::function<bool(const QColor&)>& matches) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += matches(image.pixelColor(x, y)) ? 1 : 0;
        }
    }
    return count;
}

inline bool IsReddish(const QColor& c) {
    return c.red() > 150 && c.green() < 110 && c.blue() < 110;
}
inline bool IsGreenish(const QColor& c) {
    return c.green() > 120 && c.red() < 100 && c.blue() < 120;
}
// Saturated colour, as every lit symbol has and no grey one does.
inline bool IsColourful(const QColor& c) {
    return c.hsvSaturation() > 120 && c.value() > 80;
}

}  // namespace telvix::test
