#pragma once

#include <ostream>
#include <string_view>

#include "TelemetryMonitor.h"
#include "display/MemoryDisplay.h"
#include "protocol/ReceptionSink.h"

namespace telvix::cli {

// Writes one JSON line per reception event: "frame" with the state after decoding,
// "crc_error" with the new count, "reply" with its log text and the program read-back.
class JsonEventWriter : public ReceptionObserver {
  public:
    JsonEventWriter(std::ostream& out, const MemoryDisplay& display,
                    const TelemetryMonitor& monitor);

    void OnFrameAccepted(std::string_view frameText) override;
    void OnFrameRejected() override;
    void OnReply(std::string_view logText) override;

  private:
    std::ostream& m_out;
    const MemoryDisplay& m_display;
    const TelemetryMonitor& m_monitor;
};

}  // namespace telvix::cli
