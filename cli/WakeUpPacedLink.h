#pragma once

#include <chrono>
#include <cstdint>

#include "LiveLink.h"
#include "OwnerLoop.h"
#include "protocol/CommandLink.h"

namespace telvix::cli {

// The link as the command sender sees it, with one change in timing: after a wake-up byte it
// returns only once the byte has left for the port and kSettle more has passed. The sender's
// own pause for the module, which follows, then counts from the byte on the line rather than
// from its queueing, however long the worker takes to write it; the settle time keeps the
// module's 5 ms even when a busy host delays either side. Meanwhile the loop keeps running,
// so a worker that waits to hand over a received byte is never held up.
class WakeUpPacedLink : public LinkQueue {
  public:
    static constexpr std::chrono::milliseconds kSettle{5};

    WakeUpPacedLink(LiveLink& link, OwnerLoop& loop) : m_link(link), m_loop(loop) {}

    bool IsRunning() const override { return m_link.IsRunning(); }
    void QueueByte(std::uint8_t byte) override;

  private:
    static constexpr int kCommandLength = 6;

    LiveLink& m_link;
    OwnerLoop& m_loop;
    int m_commandBytesLeft = 0;  // the rest of a command frame, whose data may be 00 bytes
};

}  // namespace telvix::cli
