/*
 * Turns numbers into fixed-width decimal text by way of integers. A value is scaled to units of
 * its last digit, rounded and clamped once, and only then split, so a carry from rounding reaches
 * the integer part.
 */
#include "sim/FieldFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace telvix::sim {

namespace {

std::int64_t PowerOfTen(int exponent) {
    std::int64_t result = 1;
    for (int i = 0; i < exponent; ++i) {
        result *= 10;
    }
    return result;
}

std::string ZeroPadded(std::int64_t value, int digits) {
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < digits) {
        text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
    }
    return text;
}

// The value in units of the last digit, within [0, largest]; NaN counts as 0.
std::int64_t ScaledAndClamped(double value, int fractionDigits, std::int64_t largest) {
    const double scaled = std::round(value * static_cast<double>(PowerOfTen(fractionDigits)));
    // Written as a negation so that NaN, for which every ordering comparison is false, ends here
    // with the negatives.
    if (!(scaled > 0)) {
        return 0;
    }
    // Clamped before the cast, which is undefined for a double beyond the integer's range,
    // infinity included.
    if (scaled >= static_cast<double>(largest)) {
        return largest;
    }
    return static_cast<std::int64_t>(scaled);
}

}  // namespace

std::string FormatFixed(double value, int integerDigits, int fractionDigits) {
    const std::int64_t unit = PowerOfTen(fractionDigits);
    const std::int64_t largest = PowerOfTen(integerDigits + fractionDigits) - 1;
    // For 12.34 with 3 and 1 digits, unit is 10, largest 9999 and scaled 123, which gives "012.3".
    const std::int64_t scaled = ScaledAndClamped(value, fractionDigits, largest);
    std::string text = ZeroPadded(scaled / unit, integerDigits);
    if (fractionDigits > 0) {
        text += '.';
        text += ZeroPadded(scaled % unit, fractionDigits);
    }
    return text;
}

std::string FormatSigned(double value, int digits) {
    // The sign follows the rounded value, so with three digits -0.4 gives "+000", not "-000", and
    // -12.6 gives "-013".
    const bool negative = std::round(value) < 0;
    return (negative ? "-" : "+") + FormatFixed(std::fabs(value), digits, 0);
}

}  // namespace telvix::sim
