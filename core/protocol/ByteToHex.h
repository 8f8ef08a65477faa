#pragma once

#include <cstdint>
#include <string>

namespace telvix::core {

// A byte as exactly two upper-case hexadecimal digits: 0x0B gives "0B", 0xB6 gives "B6".
inline std::string ByteToHex(unsigned value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const auto byte = static_cast<std::uint8_t>(value);
    return std::string{kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

}  // namespace telvix::core
