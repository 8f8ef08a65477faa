#include "core/protocol/Crc16.h"

#include <array>

namespace telvix::core {

namespace {

constexpr std::uint16_t kPolynomial = 0x1021;

// The register's change for each value of its high byte XOR the next byte: eight shifts of
// the polynomial division done once, so that a byte costs one look-up. Frames are checked at
// the port's full speed, a whole frame at a time.
constexpr std::array<std::uint16_t, 256> MakeTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned top = 0; top < table.size(); ++top) {
        auto crc = static_cast<std::uint16_t>(top << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ kPolynomial
                                                                 : crc << 1);
        }
        table[top] = crc;
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kTable = MakeTable();

// The same for the first of two bytes, taken two steps on: the division is linear, so two
// bytes cost two look-ups that do not wait for each other.
constexpr std::array<std::uint16_t, 256> MakePairTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned top = 0; top < table.size(); ++top) {
        const std::uint16_t once = kTable[top];
        table[top] = static_cast<std::uint16_t>(((once & 0xFF) << 8) ^ kTable[once >> 8]);
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kPairTable = MakePairTable();

constexpr std::uint16_t Step(std::uint16_t crc, std::uint8_t byte) {
    return static_cast<std::uint16_t>((crc << 8) ^ kTable[((crc >> 8) ^ byte) & 0xFF]);
}

}  // namespace

void Crc16::Update(std::uint8_t byte) {
    Set(Step(Value(), byte));
}

void Crc16::Update(const std::uint8_t* data, std::size_t size) {
    std::uint16_t crc = Value();
    std::size_t i = 0;
    for (; i + 1 < size; i += 2) {
        crc = static_cast<std::uint16_t>(kPairTable[((crc >> 8) ^ data[i]) & 0xFF] ^
                                         kTable[(crc ^ data[i + 1]) & 0xFF]);
    }
    if (i < size) {
        crc = Step(crc, data[i]);
    }
    Set(crc);
}

std::uint16_t Crc16::Of(const std::uint8_t* data, std::size_t size) {
    Crc16 crc;
    crc.Update(data, size);
    return crc.Value();
}

}  // namespace telvix::core
