#include "WakeUpPacedLink.h"

#include "protocol/CommandFrame.h"

namespace telvix::cli {

namespace {

// Writing one byte takes the worker a few milliseconds; this only ends a wait on a link that
// stopped taking bytes without saying so.
constexpr std::chrono::milliseconds kSendTimeout{1000};

}  // namespace

void WakeUpPacedLink::QueueByte(std::uint8_t byte) {
    m_link.QueueByte(byte);
    if (m_commandBytesLeft > 0) {
        --m_commandBytesLeft;
        return;
    }
    if (byte == kCommandStart) {
        m_commandBytesLeft = kCommandLength - 1;
        return;
    }
    if (byte == kWakeUpByte && m_link.WaitUntilSent(kSendTimeout)) {
        m_loop.RunFor(kSettle, [] { return false; });
    }
}

}  // namespace telvix::cli
