#pragma once

#include <chrono>
#include <optional>

#include "core/model/TelemetryListener.h"

namespace telvix::replay {

// Event times (since the Unix epoch) from `from` to `to`, both included; an open end is absent.
// Events are compared by their time as printed, to the millisecond, so that a time copied from
// an event's line takes that event in at either end.
struct TimeRange {
    std::optional<std::chrono::nanoseconds> from;
    std::optional<std::chrono::nanoseconds> to;

    bool Contains(core::EventTime time) const {
        const auto printed = std::chrono::floor<std::chrono::milliseconds>(time);
        return (!from || printed >= *from) && (!to || printed <= *to);
    }
};

// Passes on the events inside a time range only.
class TimeRangeFilter : public core::TelemetryListener {
  public:
    TimeRangeFilter(core::TelemetryListener& inner, TimeRange range)
        : m_inner(inner), m_range(range) {}

    void OnFrame(const core::FrameEvent& event) override {
        if (m_range.Contains(event.time)) {
            m_inner.OnFrame(event);
        }
    }
    void OnCrcError(const core::CrcErrorEvent& event) override {
        if (m_range.Contains(event.time)) {
            m_inner.OnCrcError(event);
        }
    }
    void OnReply(const core::ReplyEvent& event) override {
        if (m_range.Contains(event.time)) {
            m_inner.OnReply(event);
        }
    }

  private:
    core::TelemetryListener& m_inner;
    TimeRange m_range;
};

}  // namespace telvix::replay
