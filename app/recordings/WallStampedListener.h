#pragma once

#include "core/model/TelemetryListener.h"
#include "core/protocol/MonotonicClock.h"

namespace telvix::app {

// Passes every event on with its time taken from another clock: the window stamps its events
// with the steady clock, a session's event log wants the wall-clock time of the chunk that
// completed them.
class WallStampedListener final : public core::TelemetryListener {
  public:
    WallStampedListener(core::TelemetryListener& target, core::MonotonicClock& clock)
        : m_target(target), m_clock(clock) {}

    void OnFrame(const core::FrameEvent& event) override { m_target.OnFrame(Stamped(event)); }
    void OnCrcError(const core::CrcErrorEvent& event) override {
        m_target.OnCrcError(Stamped(event));
    }
    void OnReply(const core::ReplyEvent& event) override { m_target.OnReply(Stamped(event)); }

  private:
    template <typename Event>
    Event Stamped(Event event) {
        event.time = m_clock.Now();
        return event;
    }

    core::TelemetryListener& m_target;
    core::MonotonicClock& m_clock;
};

}  // namespace telvix::app
