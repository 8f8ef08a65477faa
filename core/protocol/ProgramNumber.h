#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace telvix::core {

// Reads a decimal number at the start of text the way "%d" does: leading white space, an
// optional sign, then at least one digit; anything after the digits is ignored. Returns nothing
// when the text does not begin with a number. Values beyond the 32-bit range saturate at its
// limits instead of being undefined.
std::optional<std::int32_t> ReadLeadingInt(std::string_view text);

// A program number as a command carries it: exactly three digits, each 1 to 9, as the entry
// field shows it once left (and as a command line or the simulator takes it). Nothing for any
// other text, blanks and signs included.
std::optional<std::uint32_t> ParseProgramDigits(std::string_view text);

// The program number of the entry field: three digits, each 1 to 9, when a command is built.
// It follows the field's text while the operator types, steps with the spin control skipping
// numbers that contain a zero, and is normalised when the field loses the focus. Methods that
// change the field return its new text; setting it raises OnProgramChange with the same number.
class ProgramNumber {
  public:
    static constexpr std::uint32_t kInitial = 117;
    static constexpr std::uint32_t kLowest = 111;
    static constexpr std::uint32_t kHighest = 999;

    std::uint32_t Value() const { return m_nProgram; }
    // The number as the field shows it ("%d").
    std::string Text() const;

    // The field's text changed: text that does not begin with a number keeps the value; a
    // negative number is kept as its 32-bit pattern.
    void OnProgramChange(std::string_view text);
    // A spin arrow: delta is the control's proposed change; 0 or less raises the number (the
    // up arrow proposes -1), more than 0 lowers it.
    std::string OnProgramDeltaPos(std::string_view text, int delta);
    // The field lost the focus: below 111 becomes 111, above 999 (a typed negative number)
    // becomes 999, and every zero digit becomes 1.
    std::string OnProgramKillFocus();

  private:
    std::uint32_t m_nProgram = kInitial;
};

}  // namespace telvix::core
