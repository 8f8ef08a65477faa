#pragma once

#include <cstddef>
#include <cstdint>

namespace telvix::core {

// CRC-16/XMODEM accumulator: polynomial 0x1021, initial value 0, not reflected, no final XOR.
// Kept as a low and a high byte; the register reads high byte first.
class Crc16 {
  public:
    virtual ~Crc16() = default;

    void Reset() { m_low = m_high = 0; }
    void Update(std::uint8_t byte);
    // The bytes of a range in order, as many single updates would.
    void Update(const std::uint8_t* data, std::size_t size);

    std::uint8_t Low() const { return m_low; }
    std::uint8_t High() const { return m_high; }
    std::uint16_t Value() const { return static_cast<std::uint16_t>(m_high << 8 | m_low); }

    // The CRC of a whole byte range, from a zero register.
    static std::uint16_t Of(const std::uint8_t* data, std::size_t size);

  private:
    void Set(std::uint16_t value) {
        m_high = static_cast<std::uint8_t>(value >> 8);
        m_low = static_cast<std::uint8_t>(value & 0xFF);
    }

    std::uint8_t m_low = 0;
    std::uint8_t m_high = 0;
};

}  // namespace telvix::core
