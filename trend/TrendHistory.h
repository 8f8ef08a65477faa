#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "trend/SampleTable.h"
#include "trend/TrendSeries.h"

namespace telvix::trend {

// How much history is kept: the newest frames and, for the CRC error rate, the newest minutes.
// The default holds 24 hours at one frame a second.
struct TrendLimits {
    std::size_t frames = 24 * 60 * 60;
    std::size_t minutes = 24 * 60;
};

// One series' samples inside the history: its table and column.
struct SeriesView {
    const SampleTable* table = nullptr;
    std::size_t column = 0;

    std::size_t Size() const { return table->Size(); }
    core::EventTime TimeAt(std::size_t row) const { return table->TimeAt(row); }
    double ValueAt(std::size_t row) const { return table->ValueAt(column, row); }
    bool Used() const { return table->ColumnUsed(column); }
};

// The numeric values over time as compact samples: one row per frame for the frame series and
// one row per minute for the CRC error rate. Times are the events' own; the origin is the first
// sample's time, from which plots and exports count.
class TrendHistory {
  public:
    using FrameValues = std::array<double, kFrameSeriesCount>;

    explicit TrendHistory(TrendLimits limits = {});

    void AppendFrame(core::EventTime time, const FrameValues& values);
    void AppendMinute(core::EventTime time, double crcErrors);
    // Replaces the newest minute's count (the minute still running).
    void SetRunningMinute(double crcErrors);
    void Clear();

    SeriesView Series(TrendSeries series) const;
    const SampleTable& Frames() const { return m_frames; }
    const SampleTable& Minutes() const { return m_minutes; }

    // The first sample's time; none while the history is empty.
    std::optional<core::EventTime> Origin() const { return m_origin; }
    // The newest sample's time; none while the history is empty.
    std::optional<core::EventTime> Latest() const;
    // The time of the oldest sample still kept.
    std::optional<core::EventTime> Earliest() const;

    std::size_t MemoryBytes() const { return m_frames.MemoryBytes() + m_minutes.MemoryBytes(); }

  private:
    void NoteTime(core::EventTime time);

    SampleTable m_frames;
    SampleTable m_minutes;
    std::optional<core::EventTime> m_origin;
};

}  // namespace telvix::trend
