#pragma once

#include <functional>
#include <utility>

#include "core/model/TelemetryListener.h"

namespace telvix::cli {

// Passes every reception event on and then calls `flush`, so that a live reader (a pipe, a
// recording) has each event as soon as it happened. Events of one batch of received bytes
// (between BeginBatch and EndBatch) are flushed together at its end: a stream costs one write
// per batch rather than one per frame, and the batch arrived at once anyway.
class FlushingListener : public core::TelemetryListener {
  public:
    FlushingListener(core::TelemetryListener& inner, std::function<void()> flush)
        : m_inner(inner), m_flush(std::move(flush)) {}

    void OnFrame(const core::FrameEvent& event) override {
        m_inner.OnFrame(event);
        Flush();
    }
    void OnCrcError(const core::CrcErrorEvent& event) override {
        m_inner.OnCrcError(event);
        Flush();
    }
    void OnReply(const core::ReplyEvent& event) override {
        m_inner.OnReply(event);
        Flush();
    }

    void BeginBatch() { m_inBatch = true; }
    void EndBatch() {
        m_inBatch = false;
        if (m_unflushed) {
            m_unflushed = false;
            m_flush();
        }
    }

  private:
    void Flush() {
        if (m_inBatch) {
            m_unflushed = true;
            return;
        }
        m_flush();
    }

    core::TelemetryListener& m_inner;
    std::function<void()> m_flush;
    bool m_inBatch = false;
    bool m_unflushed = false;
};

}  // namespace telvix::cli
