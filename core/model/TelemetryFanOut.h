#pragma once

#include <vector>

#include "model/TelemetryListener.h"

namespace telvix {

// Hands every reception event to several listeners in the order they were added, for a monitor
// that tells only one.
class TelemetryFanOut : public TelemetryListener {
  public:
    // `listener` must outlive this object.
    void Add(TelemetryListener& listener) { m_listeners.push_back(&listener); }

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

}  // namespace telvix
