#pragma once

namespace telvix::core {

// A rectangle in the window's client pixels; right and bottom are exclusive.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace telvix::core
