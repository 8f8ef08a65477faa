#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "core/protocol/CommandFrame.h"

namespace telvix::sim {

// The module's side of the command line: collects six-byte command frames, checks their
// checksum and keeps the sleep state. The caller supplies the time of every byte, so the
// wake-up rule runs the same under a fake clock as under the real one.
//
// The module falls asleep after a time without commands. While it sleeps, its receiver needs
// a wake-up byte (0x00) at least the wake-up gap before a command's first byte; a command
// without one is taken off the line and ignored. Every command that counts wakes the module
// and restarts the idle time.
class CommandReceiver {
  public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;
    using Duration = Clock::duration;

    struct Timing {
        Duration sleepAfter = Duration::zero();  // zero: never falls asleep
        Duration wakeUpGap = std::chrono::milliseconds(5);
        // A command whose bytes stop for longer than this is dropped, so that a broken one
        // cannot swallow the start of the next.
        Duration interByteTimeout = std::chrono::milliseconds(100);
    };

    CommandReceiver(Timing timing, TimePoint start);

    // One byte from the line; returns a command when this byte completes one that counts.
    std::optional<core::CommandFrame> OnByte(std::uint8_t byte, TimePoint now);

    bool Asleep(TimePoint now) const;

  private:
    void StartCommand(TimePoint now);

    Timing m_timing;
    TimePoint m_lastCommand;
    TimePoint m_lastByte;
    std::optional<TimePoint> m_wakeUpSince;  // first of the 0x00 bytes just before this point
    core::CommandFrame m_frame{};
    std::size_t m_stored = 0;
    bool m_commandMayCount = false;
};

}  // namespace telvix::sim
