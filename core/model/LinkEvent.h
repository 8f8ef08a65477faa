#pragma once

#include <string_view>

#include "core/model/TelemetryEvents.h"

namespace telvix::core {

// What happened to the serial link, as told to people and programs that follow it.
enum class LinkCondition {
    Connected,  // the port is open and read
    Lost,       // the connected device went away or a read failed
    Waiting,    // waiting for the lost device to come back
    Stale,      // connected, but no frame came for a while
    Receiving,  // frames come again after a stale spell
};

// The condition's name in event streams: "connected", "lost", "waiting", "stale", "receiving".
constexpr std::string_view LinkConditionName(LinkCondition condition) {
    switch (condition) {
        case LinkCondition::Connected:
            return "connected";
        case LinkCondition::Lost:
            return "lost";
        case LinkCondition::Waiting:
            return "waiting";
        case LinkCondition::Stale:
            return "stale";
        case LinkCondition::Receiving:
            return "receiving";
    }
    return "";
}

struct LinkEvent {
    EventTime time{};
    LinkCondition condition = LinkCondition::Connected;
    // The device path in use or last used; valid during the call only.
    std::string_view port;
    // For people: the device, or the reason of a loss; valid during the call only.
    std::string_view detail;
};

class LinkEventListener {
  public:
    virtual ~LinkEventListener() = default;
    virtual void OnLinkEvent(const LinkEvent& event) = 0;
};

}  // namespace telvix::core
