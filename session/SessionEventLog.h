#pragma once

#include "core/model/TelemetryListener.h"
#include "session/ChunkClock.h"
#include "session/EventLines.h"
#include "session/SessionEventSink.h"

namespace telvix::session {

// Writes every reception event into the session's events table, as the JSON line (with its
// "time") that `decode` prints for it, so the events can be queried without decoding.
class SessionEventLog : public core::TelemetryListener {
  public:
    SessionEventLog(SessionEventSink& sink, const ChunkClock& clock);

    void OnFrame(const core::FrameEvent& event) override;
    void OnCrcError(const core::CrcErrorEvent& event) override;
    void OnReply(const core::ReplyEvent& event) override;

  private:
    SessionEventSink& m_sink;
    const ChunkClock& m_clock;
    EventLines m_lines;
};

}  // namespace telvix::session
