#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/protocol/CommandFrame.h"
#include "core/protocol/LinkQueue.h"

namespace telvix::publish {

// What a remote vehicle is asked for: a command name of PREFIX/command and, for write-program,
// its program number.
struct CommandRequest {
    std::string command;
    std::optional<std::string> program;

    friend bool operator==(const CommandRequest&, const CommandRequest&) = default;
};

// The request a command frame stands for; nothing for a frame that is not a module command.
std::optional<CommandRequest> RequestForFrame(const core::CommandFrame& frame);

// A link queue whose other end is a remote vehicle: the command sender writes its frames (and
// wake-up bytes) here as it would to the serial port, and each complete frame leaves as the
// request it stands for. So the window's command buttons work unchanged on a remote vehicle.
class RemoteCommandFrames : public core::LinkQueue {
  public:
    using Open = std::function<bool()>;
    using Send = std::function<void(const CommandRequest& request)>;

    RemoteCommandFrames(Open open, Send send);

    bool IsRunning() const override { return m_open(); }
    void QueueByte(std::uint8_t byte) override;

  private:
    Open m_open;
    Send m_send;
    core::CommandFrame m_frame{};
    std::size_t m_collected = 0;
};

}  // namespace telvix::publish
