/*
 * Goes through all LEDs and then all lamps, picks the image for each flag and blits it where the
 * indicator's control sits. The controls serve only as positions, looked up by the identifiers in
 * the indicator tables, and any non-zero flag counts as lit.
 */
#include "app/indicators/IndicatorPainter.h"

#include <QPainter>
#include <QRegion>

#include "app/dialog/ControlRegistry.h"
#include "app/indicators/IndicatorImages.h"
#include "core/display/IndicatorTable.h"

namespace telvix::app {
namespace {

void DrawAt(QPainter& painter, const QRegion& area, const ControlRegistry& controls, int controlId,
            const QPixmap& image) {
    const QWidget* place = controls.Find(controlId);
    // An indicator without a control or without artwork is skipped and the others are still drawn.
    if (place == nullptr || image.isNull()) {
        return;
    }
    const QPoint corner = place->geometry().topLeft();
    // The test uses the image's size, not the control's, because an image may reach beyond its
    // control and that part must be redrawn too.
    if (area.intersects(QRect(corner, image.deviceIndependentSize().toSize()))) {
        painter.drawPixmap(corner, image);
    }
}

}  // namespace

void PaintIndicators(QPainter& painter, const QRegion& area, const core::IndicatorTable& flags,
                     const IndicatorImages& images, const ControlRegistry& controls) {
    for (std::size_t led = 0; led < core::kLedCount; ++led) {
        const bool lit = flags[static_cast<core::Led>(led)] != 0;
        DrawAt(painter, area, controls, core::kLedTable[led].controlId, images.LedImage(lit));
    }
    for (std::size_t lamp = 0; lamp < core::kLampCount; ++lamp) {
        const bool lit = flags[static_cast<core::Lamp>(lamp)] != 0;
        DrawAt(painter, area, controls, core::kLampTable[lamp].controlId,
               images.LampImage(static_cast<core::Lamp>(lamp), lit));
    }
}

}  // namespace telvix::app
