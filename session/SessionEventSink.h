#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "core/model/TelemetryEvents.h"

namespace telvix::session {

// Where a recording's events go: the file's writer itself, or the thread that writes it. `mono`
// is the time in the session of the chunk that completed the event, whose wall-clock time is
// the event's own.
class SessionEventSink {
  public:
    virtual ~SessionEventSink() = default;

    // A frame, whose line the sink makes (with the whole state at a key frame, which the sink
    // chooses): the most frequent event, whose line a sink on another thread makes there.
    virtual void AddFrame(std::chrono::nanoseconds mono, const core::FrameEvent& event) = 0;
    // Any other event's JSON line (without its newline).
    virtual void AddEvent(std::chrono::nanoseconds mono, std::chrono::nanoseconds wall,
                          std::string_view kind, std::string json) = 0;

  protected:
    SessionEventSink() = default;
    SessionEventSink(const SessionEventSink&) = default;
    SessionEventSink& operator=(const SessionEventSink&) = default;
};

}  // namespace telvix::session
