/*
 * Paints LED and lamp pictures directly with the painter, using the controls only as placeholders:
 * a table row names the control, its geometry gives the position, and the indicator's flag picks
 * the lit or unlit image.
 */
#include "IndicatorPainter.h"

#include <QPainter>

#include "ControlRegistry.h"
#include "IndicatorImages.h"
#include "display/IndicatorTable.h"

namespace telvix {
namespace {

void DrawAt(QPainter& painter, const ControlRegistry& controls, int controlId,
            const QPixmap& image) {
    const QWidget* place = controls.Find(controlId);
    // A missing control or null image skips just this indicator; the loops go on.
    if (place != nullptr && !image.isNull()) {
        // geometry() is relative to the control's parent, so the painter must use that parent's
        // coordinates.
        painter.drawPixmap(place->geometry().topLeft(), image);
    }
}

}  // namespace

void PaintIndicators(QPainter& painter, const IndicatorTable& flags, const IndicatorImages& images,
                     const ControlRegistry& controls) {
    for (std::size_t led = 0; led < kLedCount; ++led) {
        const bool lit = flags[static_cast<Led>(led)] != 0;
        DrawAt(painter, controls, kLedTable[led].controlId, images.LedImage(lit));
    }
    for (std::size_t lamp = 0; lamp < kLampCount; ++lamp) {
        const bool lit = flags[static_cast<Lamp>(lamp)] != 0;
        DrawAt(painter, controls, kLampTable[lamp].controlId,
               images.LampImage(static_cast<Lamp>(lamp), lit));
    }
}

}  // namespace telvix
