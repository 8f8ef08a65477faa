#pragma once

#include <span>

#include "core/display/DisplayOps.h"
#include "core/display/IndicatorTable.h"
#include "core/display/Rect.h"

namespace telvix::core {

// Redraw areas in client pixels: an LED's own control rectangle; for a lamp, the 40 x 40 square
// at its control's top-left corner, since the lamp image is larger than the control.
Rect IndicatorRect(const DisplayOps& display, Led led);
Rect IndicatorRect(const DisplayOps& display, Lamp lamp);

// The smallest rectangle holding the squares of all the given lamps.
Rect UnionOfLampRects(const DisplayOps& display, std::span<const Lamp> lamps);

}  // namespace telvix::core
