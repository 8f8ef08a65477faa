/*
 * Works out the window areas that indicators occupy, for one LED, one lamp or a group of lamps.
 */
#include "core/display/IndicatorRect.h"

#include <algorithm>
#include <cstddef>

namespace telvix::core {

Rect IndicatorRect(const DisplayOps& display, Led led) {
    return display.ControlRect(kLedTable[static_cast<std::size_t>(led)].controlId);
}

Rect IndicatorRect(const DisplayOps& display, Lamp lamp) {
    // Only the control's top left corner counts; the size comes from kLampImageSize.
    const Rect control = display.ControlRect(kLampTable[static_cast<std::size_t>(lamp)].controlId);
    return {control.left, control.top, control.left + kLampImageSize, control.top + kLampImageSize};
}

Rect UnionOfLampRects(const DisplayOps& display, std::span<const Lamp> lamps) {
    // An empty span has no front element to start from, so it gives a value-initialised Rect.
    if (lamps.empty()) {
        return {};
    }
    Rect united = IndicatorRect(display, lamps.front());
    for (Lamp lamp : lamps.subspan(1)) {
        const Rect square = IndicatorRect(display, lamp);
        // Grows the box to hold both: lefts of 50 and 10 give 10, and any gap between lamps is
        // included.
        united.left = std::min(united.left, square.left);
        united.top = std::min(united.top, square.top);
        united.right = std::max(united.right, square.right);
        united.bottom = std::max(united.bottom, square.bottom);
    }
    return united;
}

}  // namespace telvix::core
