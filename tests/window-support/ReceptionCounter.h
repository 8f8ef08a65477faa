#pragma once

#include <string>
#include <vector>

#include "core/model/TelemetryListener.h"
#include "core/protocol/MonotonicClock.h"

namespace telvix::test {

// Counts what reception completes, with the texts of the accepted frames.
class ReceptionCounter : public core::TelemetryListener {
  public:
    void OnFrame(const core::FrameEvent& event) override { accepted.emplace_back(event.text); }
    void OnCrcError(const core::CrcErrorEvent&) override { ++rejected; }
    void OnReply(const core::ReplyEvent&) override { ++replies; }

    int Frames() const { return static_cast<int>(accepted.size()); }

    std::vector<std::string> accepted;
    int rejected = 0;
    int replies = 0;
    // Event times are not looked at.
    core::ZeroClock eventClock;
};

}  // namespace telvix::test
