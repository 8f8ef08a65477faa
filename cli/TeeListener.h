#pragma once

#include "model/TelemetryListener.h"

namespace telvix::cli {

// Passes every reception event to two listeners, first to second (the printed output and a
// session's event log).
class TeeListener : public TelemetryListener {
  public:
    TeeListener(TelemetryListener& first, TelemetryListener& second)
        : m_first(first), m_second(second) {}

    void OnFrame(const FrameEvent& event) override {
        m_first.OnFrame(event);
        m_second.OnFrame(event);
    }
    void OnCrcError(const CrcErrorEvent& event) override {
        m_first.OnCrcError(event);
        m_second.OnCrcError(event);
    }
    void OnReply(const ReplyEvent& event) override {
        m_first.OnReply(event);
        m_second.OnReply(event);
    }

  private:
    TelemetryListener& m_first;
    TelemetryListener& m_second;
};

}  // namespace telvix::cli
