/*
 * Parses program numbers and keeps the entry field's value free of zero digits. OnProgramChange
 * stores whatever number the text begins with, even one out of range, so the value is only sure to
 * be a valid program after OnProgramDeltaPos or OnProgramKillFocus has run. Both return the text
 * for the field.
 */
#include "core/protocol/ProgramNumber.h"

#include <cstddef>
#include <limits>

namespace telvix::core {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<std::int32_t> ReadLeadingInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // A lone sign, as while typing "-5", is no number yet.
    if (i >= text.size() || !IsDigit(text[i])) {
        return std::nullopt;
    }
    // Accumulated as a magnitude in 64 bits and capped, so no digit count can overflow.
    constexpr std::int64_t kCap = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // The cap is one above the largest positive value, so that -2147483648 stays reachable.
        if (magnitude > kCap) {
            magnitude = kCap;
        }
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

std::optional<std::uint32_t> ParseProgramDigits(std::string_view text) {
    if (text.size() != 3) {
        return std::nullopt;
    }
    std::uint32_t program = 0;
    for (const char digit : text) {
        if (digit < '1' || digit > '9') {
            return std::nullopt;
        }
        program = program * 10 + static_cast<std::uint32_t>(digit - '0');
    }
    return program;
}

// The signed cast shows a typed -5 as "-5" again, though it is stored as 4294967291.
std::string ProgramNumber::Text() const {
    return std::to_string(static_cast<std::int32_t>(m_nProgram));
}

void ProgramNumber::OnProgramChange(std::string_view text) {
    if (const std::optional<std::int32_t> number = ReadLeadingInt(text)) {
        m_nProgram = static_cast<std::uint32_t>(*number);
    }
}

// Unsigned 32-bit arithmetic throughout: stepping below zero wraps above 999 and is then
// lowered to 999.
std::string ProgramNumber::OnProgramDeltaPos(std::string_view text, int delta) {
    // Steps from the number in the field; text without one steps from the stored value.
    OnProgramChange(text);
    // Adding 0xFFFFFFFF wraps round to subtracting 1.
    const std::uint32_t step = delta <= 0 ? 1u : static_cast<std::uint32_t>(-1);
    std::uint32_t n = m_nProgram + step;
    if (n % 10 == 0) {
        n += step;  // skip a zero units digit
    }
    // Must follow the units skip: 199 goes up by 200 and 201 to 211, and 211 goes down by 210 and
    // 209 to 199.
    if ((n - n % 10) % 100 == 0) {
        n += 10 * step;  // skip a zero tens digit
    }
    // Stepping down from 111 gives 110, 109, then 99, which is raised to 111 again.
    if (n < kLowest) {
        n = kLowest;
    }
    if (n > kHighest) {
        n = kHighest;
    }
    m_nProgram = n;
    return Text();
}

std::string ProgramNumber::OnProgramKillFocus() {
    if (m_nProgram < kLowest) {
        m_nProgram = kLowest;
    } else if (m_nProgram > kHighest) {
        m_nProgram = kHighest;
    } else {
        // In range, so only tens and units can be zero: 305 becomes 315, 200 becomes 211.
        std::uint32_t hundreds = m_nProgram / 100;
        std::uint32_t tens = (m_nProgram - 100 * hundreds) / 10;
        std::uint32_t units = m_nProgram - 100 * hundreds - 10 * tens;
        hundreds = hundreds == 0 ? 1 : hundreds;
        tens = tens == 0 ? 1 : tens;
        units = units == 0 ? 1 : units;
        m_nProgram = 100 * hundreds + 10 * tens + units;
    }
    return Text();
}

}  // namespace telvix::core
