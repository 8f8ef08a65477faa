#include "app/recordings/WindowReception.h"

#include "app/controls/LogView.h"
#include "app/dialog/MonitorDialog.h"
#include "app/dialog/WindowDisplay.h"
#include "app/shell/MainWindow.h"
#include "core/TelemetryMonitor.h"
#include "replay/SessionPlayer.h"

namespace telvix::app {

// A seek's receive log is the pane's whole content.
static_assert(replay::SessionPlayer::kDefaultRxLogLines == LogView::kMaxLines);

WindowReception::WindowReception(MainWindow& window, std::function<void()> restarted)
    : m_window(window), m_restarted(std::move(restarted)) {}

void WindowReception::Listen() {
    m_window.Dialog().Monitor().SetListener(m_window.Listeners(), m_clock);
}

// A reset keeps the read-back field's text, as a live link's Start does; before the session's
// first chunk it is empty, as the session's own player has it.
void WindowReception::Restart() {
    MonitorDialog& dialog = m_window.Dialog();
    core::TelemetryMonitor& monitor = dialog.Monitor();
    monitor.ResetDisplay();
    core::TelemetrySnapshot beforeAnyChunk = monitor.Snapshot();
    beforeAnyChunk.programReadback = core::ReadbackText();
    monitor.RestoreState(beforeAnyChunk);
    monitor.ResetReceivePosition();
    dialog.Display().DropPendingRxLog();
    dialog.RxLog().Clear();
    if (m_restarted) {
        m_restarted();
    }
}

void WindowReception::Feed(const session::Chunk& chunk) {
    Receive(chunk);
}

void WindowReception::WarmUp(const session::Chunk& chunk) {
    core::TelemetryMonitor& monitor = m_window.Dialog().Monitor();
    monitor.ClearListener();
    Receive(chunk);
    Listen();
}

void WindowReception::Receive(const session::Chunk& chunk) {
    m_clock.Set(chunk);
    MonitorDialog& dialog = m_window.Dialog();
    for (const std::uint8_t byte : chunk.bytes) {
        dialog.OnByteReceived(byte);
    }
}

// What the warm-up put in the receive log goes: the state's own tail replaces it.
void WindowReception::TakeOn(const core::TelemetrySnapshot& state, std::string_view recentRxLog) {
    MonitorDialog& dialog = m_window.Dialog();
    dialog.Monitor().RestoreState(state);
    dialog.Display().DropPendingRxLog();
    dialog.RxLog().Clear();
    dialog.Display().AppendRxLog(recentRxLog);
}

}  // namespace telvix::app
