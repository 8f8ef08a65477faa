#include "core/protocol/CommandSender.h"

#include <string>

#include "core/protocol/ByteToHex.h"
#include "core/protocol/ModuleCommands.h"

namespace telvix::core {

CommandSender::CommandSender(LinkQueue& link, TransmitLog& log, MonotonicClock& clock,
                             const IndicatorTable& indicators)
    : m_link(link), m_log(log), m_clock(clock), m_indicators(indicators) {}

void CommandSender::SendCommand(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d,
                                std::uint8_t e) {
    if (!m_link.IsRunning()) {
        return;
    }
    if (m_indicators[Led::ModuleAsleep] != 0) {
        WakeUpModule();
    }
    for (std::uint8_t byte : {a, b, c, d, e}) {
        m_link.QueueByte(byte);
    }
    const std::uint8_t checksum = CommandChecksum(a, b, c, d, e);
    if (m_bShowLog) {
        std::string line;
        for (std::uint8_t byte : {a, b, c, d, e}) {
            line += ByteToHex(byte) + " ";
        }
        m_log.Append(line);
        m_log.Append(ByteToHex(checksum) + "\n");
    }
    m_link.QueueByte(checksum);
}

// The wake-up byte is queued before the pause, so the worker writes it while we wait.
void CommandSender::WakeUpModule() {
    m_link.QueueByte(kWakeUpByte);
    if (m_bShowLog) {
        m_log.Append(ByteToHex(kWakeUpByte) + " ");
        m_log.AppendColored("5ms delay to wake the module\n", kRed, kBlack);
    }
    WaitForWakeUp();
}

// A busy wait: a sleep could oversleep by a whole scheduler tick and the module must get the
// frame soon after it woke.
void CommandSender::WaitForWakeUp() {
    const std::chrono::nanoseconds start = m_clock.Now();
    while (m_clock.Now() - start < kWakeUpPause) {
    }
}

void CommandSender::Send(const CommandFrame& frame) {
    SendCommand(frame[0], frame[1], frame[2], frame[3], frame[4]);
}

void CommandSender::OnWriteProgram(std::uint32_t program) {
    Send(WriteProgramFrame(program));
}
void CommandSender::OnReadProgram() {
    Send(kReadProgramFrame);
}
void CommandSender::OnResetModule() {
    Send(kResetModuleFrame);
}
void CommandSender::OnClearB() {
    Send(kClearBFrame);
}
void CommandSender::OnClearF() {
    Send(kClearFFrame);
}
void CommandSender::OnClearD() {
    Send(kClearDFrame);
}

}  // namespace telvix::core
