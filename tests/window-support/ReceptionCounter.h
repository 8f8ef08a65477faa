#pragma once

#include <string>
#include <vector>

#include "core/model/TelemetryListener.h"
#include "core/protocol/MonotonicClock.h"

namespace telvix::test {

// Counts what reception completes, with the texts of the accepted frames.
class ReceptionCounter : public TelemetryListener {
  public:
    void OnFrame(const FrameEvent& event) override { accepted.emplace_back(event.text); }
    void OnCrcError(const CrcErrorEvent&) override { ++rejected; }
    void OnReply(const ReplyEvent&) override { ++replies; }

    int Frames() const { return static_cast<int>(accepted.size()); }

    std::vector<std::string> accepted;
    int rejected = 0;
    int replies = 0;
    // Event times are not looked at.
    ZeroClock eventClock;
};

}  // namespace telvix::test
