/*
 * Checks the form of a text strictly before converting it, so the result does not depend on what
 * the library parser would tolerate.
 */
#include "core/model/DecimalValue.h"

#include <charconv>
#include <cstddef>

namespace telvix::core {

namespace {

bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// Digits with at most one point and at least one digit.
bool IsUnsignedDecimal(std::string_view text) {
    bool pointSeen = false;
    bool digitSeen = false;
    for (char c : text) {
        if (IsDecimalDigit(c)) {
            digitSeen = true;
        } else if (c == '.' && !pointSeen) {
            pointSeen = true;
        } else {
            return false;
        }
    }
    return digitSeen;
}

}  // namespace

std::optional<double> ReadDecimal(std::string_view text) {
    const bool negative = text.starts_with('-');
    // The sign is taken off here because std::from_chars does not accept a leading plus.
    if (negative || text.starts_with('+')) {
        text.remove_prefix(1);
    }
    // Without this check std::from_chars would accept "inf", or the second sign of "--5".
    if (!IsUnsignedDecimal(text)) {
        return std::nullopt;
    }
    double magnitude = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] =
        std::from_chars(text.data(), end, magnitude, std::chars_format::fixed);
    if (error != std::errc() || stop != end) {
        return std::nullopt;  // out of the range of a double
    }
    // For "-12.5" the parser sees "12.5" and the sign is put back here.
    return negative ? -magnitude : magnitude;
}

std::optional<double> FieldValue(std::string_view text, FieldLook look) {
    if (look != FieldLook::Ok || text.empty()) {
        return std::nullopt;
    }
    return ReadDecimal(text);
}

}  // namespace telvix::core
