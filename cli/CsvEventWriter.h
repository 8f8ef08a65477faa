#pragma once

#include <ostream>
#include <string_view>

#include "TelemetryMonitor.h"
#include "display/MemoryDisplay.h"
#include "protocol/ReceptionSink.h"

namespace telvix::cli {

// Writes reception events as CSV: a header line when constructed, then one row per event with
// the whole display state after it (the columns are listed in the monitor's help). Built from
// the same state object as the JSON events, so both formats always carry the same values.
class CsvEventWriter : public ReceptionObserver {
  public:
    CsvEventWriter(std::ostream& out, const MemoryDisplay& display,
                   const TelemetryMonitor& monitor);

    void OnFrameAccepted(std::string_view frameText) override;
    void OnFrameRejected() override;
    void OnReply(std::string_view logText) override;

  private:
    void WriteRow(std::string_view event, std::string_view text, std::string_view log);

    std::ostream& m_out;
    const MemoryDisplay& m_display;
    const TelemetryMonitor& m_monitor;
};

// A CSV value: as it is, or quoted with its quotes doubled when it holds a comma, a quote or a
// line break.
std::string CsvValue(std::string_view value);

}  // namespace telvix::cli
