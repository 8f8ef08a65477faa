#pragma once

#include <cstdint>

namespace telvix::core {

// Colours are 0x00BBGGRR words, the form the module tool has always used.
using Color = std::uint32_t;

inline constexpr Color kWhite = 0xFFFFFF;
inline constexpr Color kRed = 0x0000FF;
inline constexpr Color kGrey = 0xC8C8C8;
inline constexpr Color kBlack = 0x000000;

}  // namespace telvix::core
