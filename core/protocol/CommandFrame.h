#pragma once

#include <array>
#include <cstdint>

namespace telvix::core {

// A command to the module: start byte, code, three data bytes and a 7-bit sum.
// The sum stays below 0x80, so it can never be mistaken for the start byte.
inline constexpr std::uint8_t kCommandStart = 0xB6;
inline constexpr std::uint8_t kCodeWrite = 0x40;  // Write Program, Reset and the clear commands
inline constexpr std::uint8_t kCodeReadProgram = 0x41;
inline constexpr std::uint8_t kWakeUpByte = 0x00;

using CommandFrame = std::array<std::uint8_t, 6>;

constexpr std::uint8_t CommandChecksum(std::uint8_t a, std::uint8_t b, std::uint8_t c,
                                       std::uint8_t d, std::uint8_t e) {
    return static_cast<std::uint8_t>((a + b + c + d + e) & 0x7F);
}

constexpr CommandFrame MakeCommandFrame(std::uint8_t code, std::uint8_t d1, std::uint8_t d2,
                                        std::uint8_t d3) {
    return {kCommandStart, code, d1, d2, d3, CommandChecksum(kCommandStart, code, d1, d2, d3)};
}

}  // namespace telvix::core
