#pragma once

#include <QPalette>
#include <QPixmap>
#include <array>

#include "core/display/IndicatorTable.h"

namespace telvix::app {

// The lit and unlit images of the 16 LEDs and 25 lamps, rendered once from their vector
// artwork at the screen's device pixel ratio so that painting only blits. An image whose
// artwork is missing stays null and draws nothing.
//
// The unlit lamps' grey symbols stand out from their dark tile by about 2.6:1, enough where the
// tile stands out from a light window. On a dark window the tile merges with the background and
// the symbol is all that shows, so there they are drawn in a lighter grey (3.6:1 against the
// tile and a background as dark).
class IndicatorImages {
  public:
    struct Pair {
        QPixmap on;
        QPixmap off;
    };

    void Build(qreal devicePixelRatio, bool darkBackground = false);
    bool ForDarkBackground() const { return m_darkBackground; }

    const QPixmap& LedImage(bool lit) const { return lit ? m_led.on : m_led.off; }
    const QPixmap& LampImage(core::Lamp lamp, bool lit) const;

  private:
    Pair m_led;
    bool m_darkBackground = false;
    std::array<Pair, core::kLampCount> m_lamps;
};

// Renders an SVG resource into a square pixmap of `size` device-independent pixels.
QPixmap RenderSvg(const QString& resourcePath, int size, qreal devicePixelRatio);

// Whether a palette's window background is dark (a dark desktop theme, or View -> Theme ->
// Dark).
bool HasDarkBackground(const QPalette& palette);

}  // namespace telvix::app
