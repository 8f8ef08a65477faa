// Fuzz target: the program number entry under any sequence of typed texts and spin steps.
// Whenever the field is left the number must be three digits 1 to 9, shown as such, and the
// Write Program frame built from it must carry exactly those digits.
//
// Input: a list of operations, each one selector byte and its arguments (FuzzedDataProvider):
// type a text, press a spin arrow with a proposed change, or leave the field. The field is
// always left at the end, as pressing a command button does.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/protocol/CommandFrame.h"
#include "core/protocol/ModuleCommands.h"
#include "core/protocol/ProgramNumber.h"

namespace {

using namespace telvix;

constexpr std::size_t kMaxTypedChars = 24;

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

bool HasNoZeroDigit(std::uint32_t value) {
    return value % 10 != 0 && value / 10 % 10 != 0 && value / 100 % 10 != 0;
}

bool InRangeWithoutZero(std::uint32_t value) {
    return value >= core::ProgramNumber::kLowest && value <= core::ProgramNumber::kHighest &&
           HasNoZeroDigit(value);
}

// The entry field and its number: the text the operator sees and the number behind it.
struct EntryField {
    core::ProgramNumber number;
    std::string text = number.Text();

    // Writing the number back changes the text, which reads the same number again.
    void WriteBack(const std::string& shown) {
        Check(shown == number.Text());
        const std::uint32_t before = number.Value();
        text = shown;
        number.OnProgramChange(text);
        Check(number.Value() == before);
    }

    void Type(const std::string& typed) {
        text = typed;
        number.OnProgramChange(text);
    }

    void Spin(int delta) {
        const std::string shown = number.OnProgramDeltaPos(text, delta);
        Check(InRangeWithoutZero(number.Value()));
        WriteBack(shown);
    }

    void Leave() {
        const std::string shown = number.OnProgramKillFocus();
        const std::uint32_t value = number.Value();
        Check(InRangeWithoutZero(value));
        Check(shown == std::to_string(value));
        WriteBack(shown);
        CheckWriteProgramFrame(value);
    }

    static void CheckWriteProgramFrame(std::uint32_t value) {
        const core::CommandFrame frame = core::WriteProgramFrame(value);
        const std::string digits = std::to_string(value);
        Check(frame[0] == core::kCommandStart && frame[1] == core::kCodeWrite);
        for (std::size_t i = 0; i < 3; ++i) {
            Check(frame[2 + i] >= 1 && frame[2 + i] <= 9);
            Check(frame[2 + i] == digits[i] - '0');
        }
    }
};

enum class Operation : std::uint8_t { kType, kSpin, kLeave, kMaxValue = kLeave };

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    EntryField field;
    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeEnum<Operation>()) {
            case Operation::kType:
                field.Type(input.ConsumeRandomLengthString(kMaxTypedChars));
                break;
            case Operation::kSpin:
                field.Spin(input.ConsumeIntegral<int>());
                break;
            case Operation::kLeave:
                field.Leave();
                break;
        }
    }
    field.Leave();
    return 0;
}
