#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace telvix::sim {

// Bytes to send at a time since the start of a recording (a session's received chunk).
struct TimedBytes {
    std::chrono::nanoseconds at{};
    std::string bytes;
};

// Why a file cannot be replayed.
struct ReplayRefusal {
    std::string reason;    // a sentence naming the file
    bool damaged = false;  // a session that is damaged, not a file that is no usable input
};

// Where a replay's bytes come from, a piece at a time, so that a file of any length (or one
// without end) is played without being held in memory.
class ReplaySource {
  public:
    virtual ~ReplaySource() = default;

    // The next piece; nothing at the end, or after a failure (then Error() says which).
    virtual std::optional<TimedBytes> Next() = 0;
    // Whether the pieces go out at their recorded times (a session's chunks) rather than one
    // after the other at line speed (a raw capture's).
    virtual bool Timed() const = 0;
    // Empty unless reading failed.
    virtual std::string Error() const = 0;
};

}  // namespace telvix::sim
