#pragma once

#include <QImage>
#include <QStatusBar>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialog/MonitorDialog.h"
#include "app/dialog/WindowDisplay.h"
#include "core/protocol/TelemetryFrame.h"
#include "serial/discovery/PortNameSource.h"
#include "tests/window-support/EventLoopWait.h"
#include "tests/window-support/MessageBoxOperator.h"
#include "tests/window-support/NoPortNames.h"

namespace telvix::test {

// How long (ms) a test waits for the window, the long one where more has to happen first;
// either is only ever reached when something hangs.
inline constexpr int kWait = 10000;
inline constexpr int kLongWait = 20000;

// Port names for the window instead of the machine's; changed names are picked up by the
// window's rescan as a device change.
class FixedPortNames : public serial::PortNameSource {
  public:
    explicit FixedPortNames(std::vector<std::string> names = {}, int error = 0) {
        Set(std::move(names), error);
    }
    void Set(std::vector<std::string> names, int error = 0) {
        m_scan.names = std::move(names);
        m_scan.error = error;
    }
    serial::PortScan ScanPorts() override { return m_scan; }

  private:
    serial::PortScan m_scan;
};

// A window that finds no port on the machine, whatever the machine has.
inline app::LinkOptions NoPorts() {
    static NoPortNames none;
    app::LinkOptions options;
    options.portNames = &none;
    return options;
}

inline app::LinkOptions WithPorts(serial::PortNameSource& names,
                                  std::vector<std::string> extraPorts = {}) {
    app::LinkOptions options;
    options.portNames = &names;
    options.extraPorts = std::move(extraPorts);
    return options;
}

// Runs the event loop until the window has shown every field text, colour and log line it
// was given; false when it did not within the time that guards against a hang.
inline bool WaitForDisplay(const app::MonitorDialog& dialog) {
    return WaitUntil([&dialog] { return !dialog.Display().HasPendingUpdates(); });
}

// Feeds a frame's bytes to the window's byte handler, as the serial link does, and waits until
// the window shows what they changed.
inline void FeedBytes(app::MonitorDialog& dialog, std::string_view bytes) {
    for (char byte : bytes) {
        dialog.OnByteReceived(static_cast<std::uint8_t>(byte));
    }
    WaitForDisplay(dialog);
}

inline void FeedFrame(app::MonitorDialog& dialog, std::string_view text) {
    FeedBytes(dialog, core::EncodeTelemetryFrame(text));
}

// The status bar's message as a person sees it: empty when there is none, or when a part of the
// bar (a label, say) lies over the place at its left end where the message is drawn.
inline QString ShownStatusMessage(const QStatusBar& bar) {
    const QString message = bar.currentMessage();
    const QRect drawn(0, 0, bar.fontMetrics().horizontalAdvance(message) + 8, bar.height());
    for (const QWidget* part : bar.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (part->isVisible() && part->geometry().intersects(drawn)) {
            return {};
        }
    }
    return message;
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
