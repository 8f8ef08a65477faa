#include "serial/link/WakeUpPacer.h"

#include <tuple>
#include <utility>

#include "core/protocol/CommandFrame.h"

namespace telvix::serial {

struct WakeUpPacer::Token {
    WakeUpPacer* pacer;
    std::uint64_t latest = 0;
};

WakeUpPacer::WakeUpPacer(TransmitQueue& queue, core::MonotonicClock& clock, Deferral defer)
    : m_queue(queue),
      m_clock(clock),
      m_defer(std::move(defer)),
      m_token(std::make_shared<Token>(Token{this})) {}

WakeUpPacer::~WakeUpPacer() = default;

void WakeUpPacer::QueueByte(std::uint8_t byte) {
    const bool wakeUp = IsWakeUpByte(byte);
    m_held.push_back({byte, m_lastWasWakeUp});
    m_lastWasWakeUp = wakeUp;
    if (!wakeUp) {
        m_commandPosition = (m_commandPosition + 1) % std::tuple_size_v<core::CommandFrame>;
    }
    Release();
}

bool WakeUpPacer::IsWakeUpByte(std::uint8_t byte) const {
    return m_commandPosition == 0 && byte != core::kCommandStart;
}

// Passes on every byte up to the next one that must wait, and arranges to look again then.
void WakeUpPacer::Release() {
    while (!m_held.empty()) {
        if (m_held.front().afterWakeUp) {
            if (const auto left = PauseLeft()) {
                CheckAgainIn(*left);
                return;
            }
        }
        m_wakeUpTakenAt.reset();
        m_queue.QueueByte(m_held.front().byte);
        m_held.pop_front();
    }
}

// Nothing once the pause after the wake-up byte is over; otherwise how long to wait before
// looking again. The wake-up byte is the last byte in the worker's queue, so the queue found
// drained means the worker has taken it, and it writes a byte right after taking it; the pause
// counts from the moment that byte has left the line.
std::optional<std::chrono::nanoseconds> WakeUpPacer::PauseLeft() {
    if (!m_queue.Drained()) {
        if (m_queue.IsRunning()) {
            return kPollWhileRunning;
        }
        return kPollWhileStopped;
    }
    const std::chrono::nanoseconds now = m_clock.Now();
    if (!m_wakeUpTakenAt) {
        m_wakeUpTakenAt = now;
    }
    const std::chrono::nanoseconds passed = now - *m_wakeUpTakenAt;
    if (passed >= kHoldAfterTaken) {
        return std::nullopt;
    }
    return kHoldAfterTaken - passed;
}

// A look already arranged for no later than that serves; otherwise the new one supersedes it.
void WakeUpPacer::CheckAgainIn(std::chrono::nanoseconds delay) {
    const std::chrono::nanoseconds due = m_clock.Now() + delay;
    if (m_checkDue && *m_checkDue <= due) {
        return;
    }
    m_checkDue = due;
    const std::uint64_t ticket = ++m_token->latest;
    m_defer(delay, [weak = std::weak_ptr<Token>(m_token), ticket] {
        const std::shared_ptr<Token> token = weak.lock();
        if (token && token->latest == ticket) {
            token->pacer->m_checkDue.reset();
            token->pacer->Release();
        }
    });
}

}  // namespace telvix::serial
