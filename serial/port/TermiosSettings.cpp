/*
 * Translates PortSettings into termios flags in two stages. Small lookups first turn each setting
 * into a flag value or nothing; only when all four succeed is the caller's structure changed. The
 * device itself is untouched until the caller passes the result to tcsetattr.
 */
#include "serial/port/TermiosSettings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace telvix::serial {
namespace {

// Only exact table rates match, with no rounding to a neighbour: 9600 gives B9600, 10000 gives
// nothing.
std::optional<speed_t> SpeedForBaud(std::uint32_t baud) {
    static constexpr std::array<std::pair<std::uint32_t, speed_t>, 19> kSpeeds{{
        {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
        {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
        {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
        {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800},
    }};
    for (const auto& [rate, speed] : kSpeeds) {
        if (rate == baud) {
            return speed;
        }
    }
    return std::nullopt;
}

std::optional<tcflag_t> SizeFlag(std::uint8_t byteSize) {
    switch (byteSize) {
        case 5:
            return CS5;
        case 6:
            return CS6;
        case 7:
            return CS7;
        case 8:
            return CS8;
        default:
            return std::nullopt;
    }
}

std::optional<tcflag_t> ParityFlags(std::uint8_t parity) {
    switch (parity) {
        case PortSettings::kNoParity:
            return tcflag_t{0};
        case PortSettings::kOddParity:
            return tcflag_t{PARENB | PARODD};
        case PortSettings::kEvenParity:
            return tcflag_t{PARENB};
        case PortSettings::kMarkParity:
            // CMSPAR makes the parity bit constant: 1 with PARODD set, 0 without it, as in the
            // space case below.
            return tcflag_t{PARENB | CMSPAR | PARODD};
        case PortSettings::kSpaceParity:
            return tcflag_t{PARENB | CMSPAR};
        default:
            return std::nullopt;
    }
}

std::optional<tcflag_t> StopFlags(std::uint8_t stopBits, std::uint8_t byteSize) {
    switch (stopBits) {
        case PortSettings::kOneStopBit:
            return tcflag_t{0};
        // Valid only together with the byte size: 5 data bits give CSTOPB, 8 give nothing and the
        // whole request is refused.
        case PortSettings::kOnePointFiveStopBits:
            // The UART sends 1.5 stop bits for two requested ones only at 5 data bits.
            return byteSize == 5 ? std::optional<tcflag_t>{CSTOPB} : std::nullopt;
        case PortSettings::kTwoStopBits:
            return tcflag_t{CSTOPB};
        default:
            return std::nullopt;
    }
}

// Clears only the named flags, so whatever else the device reported survives. With IXON left on,
// the bytes 0x11 and 0x13 would be taken as flow control instead of data; ISTRIP would cut off the
// eighth bit.
void MakeTransparent(termios& tio) {
    tio.c_iflag &= ~tcflag_t{IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                             IXOFF | IXANY | INPCK | IMAXBEL};
    tio.c_oflag &= ~tcflag_t{OPOST};
    tio.c_lflag &= ~tcflag_t{ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN};
    tio.c_cflag |= CREAD | CLOCAL;
    // Reads are paced by poll on a non-blocking descriptor; these keep a blocking read sane too.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
}

}  // namespace

bool ApplyPortSettings(termios& tio, const PortSettings& settings) {
    const auto speed = SpeedForBaud(settings.BaudRate);
    const auto size = SizeFlag(settings.ByteSize);
    const auto parity = ParityFlags(settings.Parity);
    const auto stop = StopFlags(settings.StopBits, settings.ByteSize);
    // Checked before the first change, so a refused setting leaves tio as the caller passed it.
    if (!speed || !size || !parity || !stop) {
        return false;
    }
    MakeTransparent(tio);
    // CSIZE covers a multi-bit field, so the old value must go first: CS7 OR-ed onto a reported
    // CS8 would still read as CS8. CRTSCTS is left out of the mask to keep the reported hardware
    // flow control.
    tio.c_cflag &= ~tcflag_t{CSIZE | PARENB | PARODD | CMSPAR | CSTOPB};
    tio.c_cflag |= *size | *parity | *stop;
    return cfsetispeed(&tio, *speed) == 0 && cfsetospeed(&tio, *speed) == 0;
}

}  // namespace telvix::serial
