#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/protocol/CommandFrame.h"

namespace telvix::sim {

// The module's program number as its three digits, hundreds first, each 1 to 9.
using ProgramDigits = std::array<std::uint8_t, 3>;

inline constexpr ProgramDigits kDefaultProgram{1, 2, 3};

// What the module answers to a command that reached it, updating its stored program number:
// - Read Program: B6 41 and the three stored digits with their checksum;
// - Write Program with three digits 1 to 9: stores them and answers B6 40 and the digits;
// - Reset (B6 40 00 00 00) and the clear commands (data 0B 0B 0B, 0F 0F 0F, 0D 0D 0D):
//   echoes the command, a plain acknowledgement, and keeps the program number;
// - anything else: no answer.
std::optional<core::CommandFrame> AnswerCommand(const core::CommandFrame& command,
                                                ProgramDigits& program);

bool IsProgramDigit(std::uint8_t value);

}  // namespace telvix::sim
