#pragma once

#include <chrono>
#include <cstdint>

#include "core/display/IndicatorTable.h"
#include "core/protocol/CommandFrame.h"
#include "core/protocol/LinkQueue.h"
#include "core/protocol/MonotonicClock.h"
#include "core/protocol/TransmitLog.h"

namespace telvix::core {

// Sends the module's commands: queues each frame's bytes for the worker, precedes them with a
// wake-up byte and a pause while the module reports that it sleeps, and writes what was queued
// to the transmit log while "Show Log" is ticked.
class CommandSender {
  public:
    // The module needs this long after the wake-up byte before it takes a command.
    static constexpr std::chrono::microseconds kWakeUpPause{5700};

    // indicators: the display's flags, read for ModuleAsleep at every command.
    CommandSender(LinkQueue& link, TransmitLog& log, MonotonicClock& clock,
                  const IndicatorTable& indicators);

    // "Show Log", ticked by default.
    void SetShowLog(bool show) { m_bShowLog = show; }
    bool ShowLog() const { return m_bShowLog; }

    // Queues a, b, c, d, e and their 7-bit sum. Does nothing at all while the worker is not
    // running. Blocks for the wake-up pause while the module sleeps.
    void SendCommand(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d,
                     std::uint8_t e);

    // The six command buttons.
    void OnWriteProgram(std::uint32_t program);
    void OnReadProgram();
    void OnResetModule();
    void OnClearB();
    void OnClearF();
    void OnClearD();

  private:
    void Send(const CommandFrame& frame);
    void WakeUpModule();
    void WaitForWakeUp();

    LinkQueue& m_link;
    TransmitLog& m_log;
    MonotonicClock& m_clock;
    const IndicatorTable& m_indicators;
    bool m_bShowLog = true;
};

}  // namespace telvix::core
