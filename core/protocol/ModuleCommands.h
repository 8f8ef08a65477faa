#pragma once

#include <cstdint>

#include "core/protocol/CommandFrame.h"

namespace telvix::core {

// The frames of the six command buttons. The data bytes are binary values, not ASCII digits.
inline constexpr CommandFrame kReadProgramFrame = MakeCommandFrame(kCodeReadProgram, 0, 0, 0);
inline constexpr CommandFrame kResetModuleFrame = MakeCommandFrame(kCodeWrite, 0, 0, 0);
inline constexpr CommandFrame kClearBFrame = MakeCommandFrame(kCodeWrite, 0x0B, 0x0B, 0x0B);
inline constexpr CommandFrame kClearFFrame = MakeCommandFrame(kCodeWrite, 0x0F, 0x0F, 0x0F);
inline constexpr CommandFrame kClearDFrame = MakeCommandFrame(kCodeWrite, 0x0D, 0x0D, 0x0D);

// Write Program: the hundreds, tens and units of the program number, each cut to 8 bits.
// For the numbers 111..999 without zero digits these are the three digits, each 1 to 9.
constexpr CommandFrame WriteProgramFrame(std::uint32_t program) {
    const std::uint32_t hundreds = program / 100;
    const std::uint32_t tens = (program - 100 * hundreds) / 10;
    const std::uint32_t units = program - 100 * hundreds - 10 * tens;
    return MakeCommandFrame(kCodeWrite, static_cast<std::uint8_t>(hundreds),
                            static_cast<std::uint8_t>(tens), static_cast<std::uint8_t>(units));
}

}  // namespace telvix::core
