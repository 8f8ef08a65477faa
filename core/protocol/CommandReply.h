#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace telvix::core {

// The module's six-byte answer to a command, as received: 0xB6, the command code, the three
// digit bytes of the program number (binary, hundreds first) and a checksum nobody examines.
struct CommandReply {
    static constexpr std::size_t kBytes = 6;
    static constexpr std::uint8_t kStart = 0xB6;
    static constexpr std::uint8_t kReadProgramCode = 0x41;

    std::array<std::uint8_t, kBytes> bytes{};

    std::uint8_t Code() const { return bytes[1]; }
    std::array<std::uint8_t, 3> Digits() const { return {bytes[2], bytes[3], bytes[4]}; }
    // Only the answer to Read Program carries the module's program number.
    bool IsReadProgram() const { return Code() == kReadProgramCode; }

    friend bool operator==(const CommandReply&, const CommandReply&) = default;
};

// What the receive log shows for a reply: every byte as "0x" and two upper-case hexadecimal
// digits followed by a blank, "0xB6 0x41 0x01 0x01 0x07 0x00 ".
std::string ReplyLogText(const CommandReply& reply);

// The program number as the read-back field shows it: the three digit bytes in decimal without
// padding, so 01 01 07 gives "117" and 0B 00 FF gives "110255".
std::string ProgramReadbackText(const CommandReply& reply);

}  // namespace telvix::core
