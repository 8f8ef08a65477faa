#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "protocol/ReceptionSink.h"

namespace telvix::cli {

// Passes every reception event on and then calls `flush`, so that a live reader (a pipe, a
// recording) has each event as soon as it happened.
class FlushingObserver : public ReceptionObserver {
  public:
    FlushingObserver(ReceptionObserver& inner, std::function<void()> flush)
        : m_inner(inner), m_flush(std::move(flush)) {}

    void OnFrameAccepted(std::string_view frameText) override {
        m_inner.OnFrameAccepted(frameText);
        m_flush();
    }
    void OnFrameRejected() override {
        m_inner.OnFrameRejected();
        m_flush();
    }
    void OnReply(std::string_view logText) override {
        m_inner.OnReply(logText);
        m_flush();
    }

  private:
    ReceptionObserver& m_inner;
    std::function<void()> m_flush;
};

}  // namespace telvix::cli
