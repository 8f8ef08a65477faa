#include "core/display/FieldShape.h"

namespace telvix::core {

namespace {

bool IsDecimalDigit(std::uint8_t byte) {
    return byte >= '0' && byte <= '9';
}

bool IsPointOrSign(std::uint8_t byte, bool signMode) {
    return signMode ? (byte == '+' || byte == '-') : byte == '.';
}

int HexDigitValue(char digit) {
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    // The module tool has always read field bytes as signed characters.
    return static_cast<signed char>(digit) - '0';
}

}  // namespace

bool FieldIsMalformed(const std::uint8_t* start, const std::uint8_t* end, std::uint8_t length,
                      std::uint8_t pointAt, bool signMode) {
    // Only a field of the right length is looked into, so no byte outside it is read.
    if (end - start != length + 1) {
        return true;
    }
    if (pointAt != 0 && !IsPointOrSign(start[pointAt], signMode)) {
        return true;
    }
    for (int i = 1; i <= length; ++i) {
        if (i != pointAt && !IsDecimalDigit(start[i])) {
            return true;
        }
    }
    return false;
}

std::uint8_t HexPairToByte(char high, char low) {
    // Unsigned arithmetic gives the same low 8 bits as the signed form, without shifting a
    // negative value.
    const auto highBits = static_cast<unsigned>(HexDigitValue(high)) << 4;
    const auto lowBits = static_cast<unsigned>(HexDigitValue(low));
    return static_cast<std::uint8_t>(highBits | lowBits);
}

}  // namespace telvix::core
