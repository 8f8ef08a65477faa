#pragma once

#include <cstdint>

namespace telvix::core {

// The shape test of a numeric telemetry field. start points at the byte before the value (the
// letter, or a harvester field's second letter), end at the blank that ends the field. The value
// must be exactly length characters: decimal digits, except at pointAt (counted from start; 0
// for none), which holds "." or, in sign mode, "+" or "-".
bool FieldIsMalformed(const std::uint8_t* start, const std::uint8_t* end, std::uint8_t length,
                      std::uint8_t pointAt, bool signMode);

// Two hexadecimal digits, high digit first, as one byte. Only "0" to "9" and upper-case "A" to
// "F" are digits; any other character is not rejected but counts as its signed 8-bit code
// minus 48, and the low 8 bits of the combination are kept.
std::uint8_t HexPairToByte(char high, char low);

}  // namespace telvix::core
