#include "protocol/Crc16.h"

namespace telvix {

// Byte-wise CRC-16/XMODEM without a table: the shifts fold the polynomial 0x1021 in directly.
void Crc16::Update(std::uint8_t byte) {
    m_high = static_cast<std::uint8_t>(m_high ^ byte);
    const auto x = static_cast<std::uint8_t>(m_high ^ (m_high >> 4));
    m_high = m_low;
    m_low = x;
    const auto t = static_cast<std::uint8_t>((x << 4) | (x >> 4));
    const auto rotated = static_cast<std::uint8_t>((t << 1) | (t >> 7));
    m_high = static_cast<std::uint8_t>(m_high ^ (rotated & 0x1F) ^ (t & 0xF0));
    m_low = static_cast<std::uint8_t>(m_low ^ ((t << 1) & 0xE0));
}

std::uint16_t Crc16::Of(const std::uint8_t* data, std::size_t size) {
    Crc16 crc;
    for (std::size_t i = 0; i < size; ++i) {
        crc.Update(data[i]);
    }
    return crc.Value();
}

}  // namespace telvix
