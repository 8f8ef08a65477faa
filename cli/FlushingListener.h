#pragma once

#include <functional>
#include <utility>

#include "model/TelemetryListener.h"

namespace telvix::cli {

// Passes every reception event on and then calls `flush`, so that a live reader (a pipe, a
// recording) has each event as soon as it happened.
class FlushingListener : public TelemetryListener {
  public:
    FlushingListener(TelemetryListener& inner, std::function<void()> flush)
        : m_inner(inner), m_flush(std::move(flush)) {}

    void OnFrame(const FrameEvent& event) override {
        m_inner.OnFrame(event);
        m_flush();
    }
    void OnCrcError(const CrcErrorEvent& event) override {
        m_inner.OnCrcError(event);
        m_flush();
    }
    void OnReply(const ReplyEvent& event) override {
        m_inner.OnReply(event);
        m_flush();
    }

  private:
    TelemetryListener& m_inner;
    std::function<void()> m_flush;
};

}  // namespace telvix::cli
