#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace telvix::session {

// Where a recording's events go: the file's writer itself, or the thread that writes it.
class SessionEventSink {
  public:
    virtual ~SessionEventSink() = default;

    // One event's JSON line (without its newline), at the times of the chunk that completed it.
    virtual void AddEvent(std::chrono::nanoseconds mono, std::chrono::nanoseconds wall,
                          std::string_view kind, std::string json) = 0;

  protected:
    SessionEventSink() = default;
    SessionEventSink(const SessionEventSink&) = default;
    SessionEventSink& operator=(const SessionEventSink&) = default;
};

}  // namespace telvix::session
