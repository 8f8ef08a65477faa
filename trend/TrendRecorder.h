#pragma once

#include <cstdint>
#include <optional>

#include "core/model/TelemetryListener.h"
#include "trend/TrendHistory.h"

namespace telvix::trend {

// Fills a history from the monitor's events: each accepted frame adds one sample to every frame
// series (a malformed, empty or inactive field is a gap, never zero; a level goes to the series
// of the unit it was given in and the other unit's series gets a gap; the harvest figures count
// only while their group is active), and the events of each minute, counted from the first
// event, make one sample of the CRC error rate. A minute without any event is a gap.
class TrendRecorder final : public core::TelemetryListener {
  public:
    explicit TrendRecorder(TrendHistory& history) : m_history(history) {}

    void OnFrame(const core::FrameEvent& event) override;
    void OnCrcError(const core::CrcErrorEvent& event) override;
    void OnReply(const core::ReplyEvent& event) override;

    // Empties the history and starts counting minutes again (a new Start).
    void Restart();

    static TrendHistory::FrameValues FrameValues(const core::TelemetrySnapshot& state);

  private:
    void CountMinute(core::EventTime time, bool crcError);

    TrendHistory& m_history;
    std::optional<std::int64_t> m_minute;  // the running minute, counted from the origin
    int m_crcErrorsThisMinute = 0;
};

}  // namespace telvix::trend
