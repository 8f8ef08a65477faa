#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <string_view>

#include "MonitorDialog.h"
#include "protocol/TelemetryFrame.h"

namespace telvix::test {

// Feeds a frame's bytes to the window's byte handler, as the serial link does.
inline void FeedBytes(MonitorDialog& dialog, std::string_view bytes) {
    for (char byte : bytes) {
        dialog.OnByteReceived(static_cast<std::uint8_t>(byte));
    }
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
