#include "cli/LiveDecoder.h"

#include <map>

namespace telvix::cli {

LiveDecoder::LiveDecoder(replay::TimerWheel& timers) : m_display(timers), m_monitor(m_display) {
    m_display.SetTimerHandler([this](int timerId) { m_monitor.OnTimer(timerId); });
    m_monitor.ResetDisplay();
    m_monitor.ResetReceivePosition();
}

LiveDecoder::~LiveDecoder() {
    // The wheel may outlive the display; its timers must not call into a monitor that is gone.
    for (const auto& [timerId, period] : std::map<int, int>(m_display.RunningTimers())) {
        m_display.StopTimer(timerId);
    }
}

void LiveDecoder::OnByte(std::uint8_t byte) {
    m_monitor.OnByteReceived(byte);
    // The events carry all that is printed; the log and repaint records would only grow.
    m_display.ClearRxLog();
    m_display.ClearInvalidations();
}

}  // namespace telvix::cli
