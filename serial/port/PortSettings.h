#pragma once

#include <cstdint>

namespace telvix::serial {

// The four line settings that an open takes from its caller. Every other line setting (hardware
// flow control above all) stays as the device reports it. The defaults are the module's line:
// 9600 baud, 8 data bits, no parity, one stop bit.
struct PortSettings {
    static constexpr std::uint8_t kNoParity = 0;
    static constexpr std::uint8_t kOddParity = 1;
    static constexpr std::uint8_t kEvenParity = 2;
    static constexpr std::uint8_t kMarkParity = 3;
    static constexpr std::uint8_t kSpaceParity = 4;

    static constexpr std::uint8_t kOneStopBit = 0;
    static constexpr std::uint8_t kOnePointFiveStopBits = 1;
    static constexpr std::uint8_t kTwoStopBits = 2;

    std::uint32_t BaudRate = 9600;
    std::uint8_t ByteSize = 8;
    std::uint8_t Parity = kNoParity;
    std::uint8_t StopBits = kOneStopBit;
};

}  // namespace telvix::serial
