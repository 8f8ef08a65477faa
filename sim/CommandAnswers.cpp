/*
 * Works out the module's reply from a command's code and three data bytes, and changes the stored
 * program only for a write of three valid digits. The checksum of the incoming command is not
 * looked at here.
 */
#include "sim/CommandAnswers.h"

#include <algorithm>

namespace telvix::sim {

namespace {

bool AllDataBytesAre(const core::CommandFrame& command, std::uint8_t value) {
    return command[2] == value && command[3] == value && command[4] == value;
}

bool IsResetOrClear(const core::CommandFrame& command) {
    return AllDataBytesAre(command, 0x00) || AllDataBytesAre(command, 0x0B) ||
           AllDataBytesAre(command, 0x0F) || AllDataBytesAre(command, 0x0D);
}

}  // namespace

bool IsProgramDigit(std::uint8_t value) {
    return value >= 1 && value <= 9;
}

std::optional<core::CommandFrame> AnswerCommand(const core::CommandFrame& command,
                                                ProgramDigits& program) {
    if (command[1] == core::kCodeReadProgram) {
        return core::MakeCommandFrame(core::kCodeReadProgram, program[0], program[1], program[2]);
    }
    if (command[1] != core::kCodeWrite) {
        return std::nullopt;
    }
    // These share the write code, but 0x00 and 0x0B, for instance, are no program digits: tested
    // later, they would get no answer.
    if (IsResetOrClear(command)) {
        return command;
    }
    const ProgramDigits digits{command[2], command[3], command[4]};
    // All three are checked before any is stored, so 1 0 3 leaves the old program whole.
    if (!std::all_of(digits.begin(), digits.end(), IsProgramDigit)) {
        return std::nullopt;
    }
    program = digits;
    return core::MakeCommandFrame(core::kCodeWrite, digits[0], digits[1], digits[2]);
}

}  // namespace telvix::sim
