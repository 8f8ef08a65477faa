#pragma once

#include <chrono>
#include <string_view>

#include "core/model/TelemetrySnapshot.h"
#include "core/protocol/CommandReply.h"

namespace telvix::core {

// When an event happened, read from the clock the front end gave the monitor.
using EventTime = std::chrono::nanoseconds;

// A telemetry frame passed its CRC check and has been decoded.
struct FrameEvent {
    EventTime time{};
    // The frame from its "S" to the end of its CRC digits, or up to a NUL inside it; valid
    // during the call only.
    std::string_view text;
    // The whole state after decoding; valid during the call only (copy it to keep it).
    const TelemetrySnapshot& state;
};

// A telemetry frame failed its CRC check.
struct CrcErrorEvent {
    EventTime time{};
    // Rejected frames since the last reset, this one included.
    int crcErrors = 0;
    // The whole state after counting it; valid during the call only.
    const TelemetrySnapshot& state;
};

// The module answered a command.
struct ReplyEvent {
    EventTime time{};
    CommandReply reply;
    // The whole state after the reply, whose program read-back holds this reply's digits when it
    // answers Read Program; valid during the call only.
    const TelemetrySnapshot& state;
};

}  // namespace telvix::core
