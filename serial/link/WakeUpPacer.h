#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "core/protocol/CommandSender.h"
#include "core/protocol/LinkQueue.h"
#include "core/protocol/MonotonicClock.h"
#include "serial/link/TransmitQueue.h"

namespace telvix::serial {

// The link queue as the command sender sees it, keeping the module's wake-up pause on the wire
// and not only in the queue.
//
// The sender queues the wake-up byte, pauses, then queues the command. But the worker may take
// the wake-up byte late, and the command right behind it, well inside the pause the module
// needs. So the bytes after a wake-up byte are held here until the worker has taken the wake-up
// byte and the pause has passed since; the owner's thread never waits for the worker meanwhile.
//
// Every command begins with its start byte, so a byte queued where a command would begin that
// is not the start byte is a wake-up byte; a 00 inside a command is data.
//
// The owner's thread only. Times come from `clock`; `defer` runs a callback on the owner's
// thread once `delay` has passed (a timer of its event loop). A callback that comes after the
// pacer is gone does nothing.
class WakeUpPacer : public core::LinkQueue {
  public:
    using Callback = std::function<void()>;
    using Deferral = std::function<void(std::chrono::nanoseconds delay, Callback callback)>;

    // How often the queue is looked at while the worker has not yet taken the wake-up byte.
    static constexpr std::chrono::milliseconds kPollWhileRunning{1};
    // Held bytes of a stopped link wait for the next connection; no need to look often.
    static constexpr std::chrono::milliseconds kPollWhileStopped{50};
    // The wake-up byte's own time on the module's line (ten bits at 9600 baud): the worker
    // takes it and writes it, and the module's pause starts only once its last bit is in.
    static constexpr std::chrono::microseconds kWakeUpByteOnLine{1042};
    // How long the command waits after the worker took the wake-up byte.
    static constexpr std::chrono::microseconds kHoldAfterTaken =
        kWakeUpByteOnLine + core::CommandSender::kWakeUpPause;

    WakeUpPacer(TransmitQueue& queue, core::MonotonicClock& clock, Deferral defer);
    ~WakeUpPacer() override;
    WakeUpPacer(const WakeUpPacer&) = delete;
    WakeUpPacer& operator=(const WakeUpPacer&) = delete;

    bool IsRunning() const override { return m_queue.IsRunning(); }
    void QueueByte(std::uint8_t byte) override;

    // Bytes held back behind a wake-up byte.
    std::size_t Held() const { return m_held.size(); }

  private:
    struct HeldByte {
        std::uint8_t byte;
        bool afterWakeUp;
    };
    struct Token;

    bool IsWakeUpByte(std::uint8_t byte) const;
    void Release();
    std::optional<std::chrono::nanoseconds> PauseLeft();
    void CheckAgainIn(std::chrono::nanoseconds delay);

    TransmitQueue& m_queue;
    core::MonotonicClock& m_clock;
    Deferral m_defer;
    std::deque<HeldByte> m_held;
    std::size_t m_commandPosition = 0;  // bytes of the current command queued so far
    bool m_lastWasWakeUp = false;
    // When the worker was first seen to have taken the wake-up byte.
    std::optional<std::chrono::nanoseconds> m_wakeUpTakenAt;
    // When the look arranged last is due, while it is pending.
    std::optional<std::chrono::nanoseconds> m_checkDue;
    // Shared with the deferred callbacks: only the latest one acts, and none once this is gone.
    std::shared_ptr<Token> m_token;
};

}  // namespace telvix::serial
