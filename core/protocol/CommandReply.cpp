/*
 * Turns a received reply into display text; the digits are formatted whatever the command code, so
 * IsReadProgram must be asked separately.
 */
#include "core/protocol/CommandReply.h"

#include "core/protocol/ByteToHex.h"

namespace telvix::core {

std::string ReplyLogText(const CommandReply& reply) {
    std::string text;
    // Five characters per byte, 30 for a reply.
    text.reserve(CommandReply::kBytes * 5);
    for (std::uint8_t byte : reply.bytes) {
        text += "0x" + ByteToHex(byte) + " ";
    }
    return text;
}

std::string ProgramReadbackText(const CommandReply& reply) {
    std::string text;
    for (std::uint8_t digit : reply.Digits()) {
        text += std::to_string(digit);
    }
    return text;
}

}  // namespace telvix::core
