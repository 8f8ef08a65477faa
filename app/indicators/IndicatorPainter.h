#pragma once

class QPainter;
class QRegion;

namespace telvix::core {
class IndicatorTable;
}  // namespace telvix::core

namespace telvix::app {

class ControlRegistry;
class IndicatorImages;

// Draws every LED and lamp that lies in `area` (the update region) at the top-left corner of
// its picture control, lit or unlit by its flag. Indicators outside it are skipped: a field
// repainting on every frame repaints the window's background under it, not all 41 pictures.
void PaintIndicators(QPainter& painter, const QRegion& area, const core::IndicatorTable& flags,
                     const IndicatorImages& images, const ControlRegistry& controls);

}  // namespace telvix::app
