/*
 * Assembles commands from single bytes; m_stored is the state, 0 between commands and otherwise
 * the number of bytes held. Whether a command may count is settled at its start byte, but one that
 * may not is still collected to its end, so its data bytes are not taken for a new start.
 */
#include "sim/CommandReceiver.h"

namespace telvix::sim {

CommandReceiver::CommandReceiver(Timing timing, TimePoint start)
    : m_timing(timing), m_lastCommand(start), m_lastByte(start) {}

bool CommandReceiver::Asleep(TimePoint now) const {
    return m_timing.sleepAfter > Duration::zero() && now - m_lastCommand >= m_timing.sleepAfter;
}

void CommandReceiver::StartCommand(TimePoint now) {
    // With the default gap, a wake-up byte at 0 ms serves a start byte at 5 ms but not one at 4
    // ms.
    const bool wokenInTime = m_wakeUpSince && now - *m_wakeUpSince >= m_timing.wakeUpGap;
    m_commandMayCount = !Asleep(now) || wokenInTime;
    m_wakeUpSince.reset();  // a wake-up byte serves one command only
    m_frame[0] = core::kCommandStart;
    m_stored = 1;
}

std::optional<core::CommandFrame> CommandReceiver::OnByte(std::uint8_t byte, TimePoint now) {
    if (m_stored > 0 && now - m_lastByte > m_timing.interByteTimeout) {
        m_stored = 0;
    }
    m_lastByte = now;

    if (m_stored == 0) {
        if (byte == core::kCommandStart) {
            StartCommand(now);
        } else if (byte == core::kWakeUpByte) {
            // Further wake-up bytes do not restart the gap.
            if (!m_wakeUpSince) {
                m_wakeUpSince = now;
            }
        } else {
            m_wakeUpSince.reset();
        }
        return std::nullopt;
    }

    m_frame[m_stored++] = byte;
    if (m_stored < m_frame.size()) {
        return std::nullopt;
    }
    m_stored = 0;
    const bool checksumRight =
        m_frame[5] ==
        core::CommandChecksum(m_frame[0], m_frame[1], m_frame[2], m_frame[3], m_frame[4]);
    if (!checksumRight || !m_commandMayCount) {
        return std::nullopt;
    }
    // Only a command that counts restarts the idle time.
    m_lastCommand = now;
    return m_frame;
}

}  // namespace telvix::sim
