#pragma once

#include <algorithm>
#include <vector>

#include "core/model/TelemetryListener.h"

namespace telvix::core {

// Hands every event on to each listener added to it, in the order they were added, so that
// several features (recording, plotting, publishing) can follow one monitor, which takes only
// one listener. Listeners must outlive their registration; Remove ends it.
class TelemetryFanOut final : public TelemetryListener {
  public:
    void Add(TelemetryListener& listener) {
        if (std::find(m_listeners.begin(), m_listeners.end(), &listener) == m_listeners.end()) {
            m_listeners.push_back(&listener);
        }
    }
    void Remove(TelemetryListener& listener) { std::erase(m_listeners, &listener); }
    bool Empty() const { return m_listeners.empty(); }

    void OnFrame(const FrameEvent& event) override {
        for (TelemetryListener* listener : m_listeners) {
            listener->OnFrame(event);
        }
    }
    void OnCrcError(const CrcErrorEvent& event) override {
        for (TelemetryListener* listener : m_listeners) {
            listener->OnCrcError(event);
        }
    }
    void OnReply(const ReplyEvent& event) override {
        for (TelemetryListener* listener : m_listeners) {
            listener->OnReply(event);
        }
    }

  private:
    std::vector<TelemetryListener*> m_listeners;
};

}  // namespace telvix::core
