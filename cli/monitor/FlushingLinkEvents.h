#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "core/model/LinkEvent.h"

namespace telvix::cli {

// Link events as they happen, each written out at once like the reception events, and told to
// any others that follow them (the broker) before.
class FlushingLinkEvents : public core::LinkEventListener {
  public:
    FlushingLinkEvents(core::LinkEventListener& inner, std::function<void()> flush)
        : m_inner(inner), m_flush(std::move(flush)) {}
    void Also(core::LinkEventListener& listener) { m_others.push_back(&listener); }
    void OnLinkEvent(const core::LinkEvent& event) override {
        for (core::LinkEventListener* other : m_others) {
            other->OnLinkEvent(event);
        }
        m_inner.OnLinkEvent(event);
        m_flush();
    }

  private:
    core::LinkEventListener& m_inner;
    std::function<void()> m_flush;
    std::vector<core::LinkEventListener*> m_others;
};

}  // namespace telvix::cli
