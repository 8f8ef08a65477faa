#pragma once

#include <QPixmap>
#include <array>

#include "core/display/IndicatorTable.h"

namespace telvix::app {

// The lit and unlit images of the 16 LEDs and 25 lamps, rendered once from their vector
// artwork at the screen's device pixel ratio so that painting only blits. An image whose
// artwork is missing stays null and draws nothing.
class IndicatorImages {
  public:
    struct Pair {
        QPixmap on;
        QPixmap off;
    };

    void Build(qreal devicePixelRatio);

    const QPixmap& LedImage(bool lit) const { return lit ? m_led.on : m_led.off; }
    const QPixmap& LampImage(core::Lamp lamp, bool lit) const;

  private:
    Pair m_led;
    std::array<Pair, core::kLampCount> m_lamps;
};

// Renders an SVG resource into a square pixmap of `size` device-independent pixels.
QPixmap RenderSvg(const QString& resourcePath, int size, qreal devicePixelRatio);

}  // namespace telvix::app
