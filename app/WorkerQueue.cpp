#include "WorkerQueue.h"

#include "protocol/CommandFrame.h"
#include "protocol/CommandSender.h"
#include "worker/SerialThread.h"

namespace telvix {
namespace {

constexpr std::chrono::milliseconds kPollWhileRunning{1};
// Held bytes of a stopped link wait for the next connection; no need to look often.
constexpr std::chrono::milliseconds kPollWhileStopped{50};

}  // namespace

WorkerQueue::WorkerQueue(SerialThread& thread) : m_thread(thread) {
    m_poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] { Release(); });
}

bool WorkerQueue::IsRunning() const {
    return m_thread.m_bRunning != 0;
}

// Every command begins with its start byte; a byte queued where a command would begin and that
// is not the start byte is the wake-up byte.
void WorkerQueue::QueueByte(std::uint8_t byte) {
    const bool wakeUp = m_framePosition == 0 && byte != kCommandStart;
    m_held.push_back({byte, m_lastWasWakeUp});
    m_lastWasWakeUp = wakeUp;
    if (!wakeUp) {
        m_framePosition = (m_framePosition + 1) % std::tuple_size_v<CommandFrame>;
    }
    Release();
}

void WorkerQueue::Release() {
    while (!m_held.empty()) {
        if (m_held.front().afterWakeUp && !WakeUpPauseOver()) {
            m_poll.start(IsRunning() ? kPollWhileRunning : kPollWhileStopped);
            return;
        }
        m_wakeUpTakenAt.reset();
        m_thread.QueueByte(m_held.front().byte);
        m_held.pop_front();
    }
    m_poll.stop();
}

// The wake-up byte is the last byte in the worker's queue; the queue found empty means the
// worker has taken it, and it writes a byte right after taking it.
bool WorkerQueue::WakeUpPauseOver() {
    if (!m_thread.TxQueue.Empty()) {
        return false;
    }
    const Clock::time_point now = Clock::now();
    if (!m_wakeUpTakenAt) {
        m_wakeUpTakenAt = now;
    }
    return now - *m_wakeUpTakenAt >= CommandSender::kWakeUpPause;
}

}  // namespace telvix
