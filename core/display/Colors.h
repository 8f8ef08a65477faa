#pragma once

#include <cstdint>

namespace telvix {

// Colours are 0x00BBGGRR words, the form the module tool has always used.
using Color = std::uint32_t;

inline constexpr Color kWhite = 0xFFFFFF;
inline constexpr Color kRed = 0x0000FF;
inline constexpr Color kGrey = 0xC8C8C8;
inline constexpr Color kBlack = 0x000000;

// A rectangle in the window's client pixels; right and bottom are exclusive.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace telvix
