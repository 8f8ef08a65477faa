#pragma once

class QPainter;

namespace telvix {

class ControlRegistry;
class IndicatorImages;
class IndicatorTable;

// Draws every LED and lamp at the top-left corner of its picture control, lit or unlit by its
// flag. The painter's clip (the update region) limits the work to what was invalidated.
void PaintIndicators(QPainter& painter, const IndicatorTable& flags, const IndicatorImages& images,
                     const ControlRegistry& controls);

}  // namespace telvix
