#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "protocol/ReceptionSink.h"

namespace telvix::test {

// Counts what reception completes, with the texts of the accepted frames.
class ReceptionCounter : public ReceptionObserver {
  public:
    void OnFrameAccepted(std::string_view text) override { accepted.emplace_back(text); }
    void OnFrameRejected() override { ++rejected; }
    void OnReply(std::string_view) override { ++replies; }

    int Frames() const { return static_cast<int>(accepted.size()); }

    std::vector<std::string> accepted;
    int rejected = 0;
    int replies = 0;
};

}  // namespace telvix::test
