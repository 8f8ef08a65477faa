#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/protocol/ByteToHex.h"
#include "core/protocol/Crc16.h"

namespace telvix::core {

// Builds a telemetry frame from its text between "S" and "Z" (the text starts with the "S"
// of the status field): appends "Z" and the CRC as four upper-case hex digits, high byte first.
inline std::string EncodeTelemetryFrame(std::string_view text) {
    Crc16 crc;
    for (char c : text) {
        crc.Update(static_cast<std::uint8_t>(c));
    }
    std::string frame(text);
    frame += 'Z';
    frame += ByteToHex(crc.High());
    frame += ByteToHex(crc.Low());
    return frame;
}

}  // namespace telvix::core
