#pragma once

#include <QTimer>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "protocol/CommandLink.h"

namespace telvix {

class SerialThread;

// The worker's transmit queue as the command sender sees it, keeping the wake-up pause on the
// wire and not only in the queue.
//
// The sender queues the wake-up byte, pauses, then queues the command. But the worker takes a
// queued byte only once per turn, up to a read timeout later, so the wake-up byte may leave late
// and the command right behind it, well inside the pause the module needs. Here the bytes after
// a wake-up byte are held back until the worker has taken the wake-up byte and the pause has
// passed since, checked on the window's thread without ever waiting for the worker.
class WorkerQueue : public LinkQueue {
  public:
    using Clock = std::chrono::steady_clock;

    explicit WorkerQueue(SerialThread& thread);

    bool IsRunning() const override;
    void QueueByte(std::uint8_t byte) override;

    // Bytes held back behind a wake-up byte.
    std::size_t Held() const { return m_held.size(); }

  private:
    struct Pending {
        std::uint8_t byte;
        bool afterWakeUp;
    };

    void Release();
    bool WakeUpPauseOver();

    SerialThread& m_thread;
    std::deque<Pending> m_held;
    std::size_t m_framePosition = 0;  // bytes of the current command queued so far
    bool m_lastWasWakeUp = false;
    std::optional<Clock::time_point> m_wakeUpTakenAt;  // when the worker was seen to take it
    QTimer m_poll;
};

}  // namespace telvix
