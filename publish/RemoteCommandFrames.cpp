#include "publish/RemoteCommandFrames.h"

#include <utility>

#include "core/protocol/ModuleCommands.h"

namespace telvix::publish {

std::optional<CommandRequest> RequestForFrame(const core::CommandFrame& frame) {
    if (frame[0] != core::kCommandStart ||
        frame[5] != core::CommandChecksum(frame[0], frame[1], frame[2], frame[3], frame[4])) {
        return std::nullopt;
    }
    if (frame == core::kReadProgramFrame) {
        return CommandRequest{"read-program", std::nullopt};
    }
    if (frame[1] != core::kCodeWrite) {
        return std::nullopt;
    }
    // The named frames first: a program's tens are below 10, so no program gives them.
    if (frame == core::kResetModuleFrame) {
        return CommandRequest{"reset", std::nullopt};
    }
    if (frame == core::kClearBFrame) {
        return CommandRequest{"clear-b", std::nullopt};
    }
    if (frame == core::kClearFFrame) {
        return CommandRequest{"clear-f", std::nullopt};
    }
    if (frame == core::kClearDFrame) {
        return CommandRequest{"clear-d", std::nullopt};
    }
    const unsigned program = frame[2] * 100u + frame[3] * 10u + frame[4];
    return CommandRequest{"write-program", std::to_string(program)};
}

RemoteCommandFrames::RemoteCommandFrames(Open open, Send send)
    : m_open(std::move(open)), m_send(std::move(send)) {}

// Wake-up bytes between frames keep a sleeping module listening; the vehicle's own monitor
// sends its own, so they end here.
void RemoteCommandFrames::QueueByte(std::uint8_t byte) {
    if (m_collected == 0 && byte != core::kCommandStart) {
        return;
    }
    m_frame[m_collected++] = byte;
    if (m_collected < m_frame.size()) {
        return;
    }
    m_collected = 0;
    if (std::optional<CommandRequest> request = RequestForFrame(m_frame)) {
        m_send(*request);
    }
}

}  // namespace telvix::publish
