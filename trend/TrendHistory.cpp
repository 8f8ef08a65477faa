/*
 * Keeps frame samples and minute samples in two bounded tables and presents them as one history.
 * Both append paths go through NoteTime, so whichever sample comes first sets the shared origin.
 */
#include "trend/TrendHistory.h"

#include <algorithm>

namespace telvix::trend {

TrendHistory::TrendHistory(TrendLimits limits)
    : m_frames(kFrameSeriesCount, limits.frames), m_minutes(1, limits.minutes) {}

void TrendHistory::AppendFrame(core::EventTime time, const FrameValues& values) {
    NoteTime(time);
    m_frames.Append(time, values);
}

void TrendHistory::AppendMinute(core::EventTime time, double crcErrors) {
    NoteTime(time);
    m_minutes.Append(time, std::span<const double>(&crcErrors, 1));
}

// Overwrites the newest row in place, so a minute must have been appended before.
void TrendHistory::SetRunningMinute(double crcErrors) {
    m_minutes.SetNewest(0, crcErrors);
}

void TrendHistory::Clear() {
    m_frames.Clear();
    m_minutes.Clear();
    m_origin.reset();
}

SeriesView TrendHistory::Series(TrendSeries series) const {
    if (IsFrameSeries(series)) {
        // A frame series' enum number is also its column; the one other series is column 0 of the
        // minute table.
        return {&m_frames, Index(series)};
    }
    return {&m_minutes, 0};
}

std::optional<core::EventTime> TrendHistory::Latest() const {
    std::optional<core::EventTime> latest;
    for (const SampleTable* table : {&m_frames, &m_minutes}) {
        // Size() - 1 would wrap around on an empty table.
        if (table->Size() > 0) {
            const core::EventTime newest = table->TimeAt(table->Size() - 1);
            latest = latest ? std::max(*latest, newest) : newest;
        }
    }
    return latest;
}

std::optional<core::EventTime> TrendHistory::Earliest() const {
    std::optional<core::EventTime> earliest;
    for (const SampleTable* table : {&m_frames, &m_minutes}) {
        if (table->Size() > 0) {
            const core::EventTime oldest = table->TimeAt(0);
            earliest = earliest ? std::min(*earliest, oldest) : oldest;
        }
    }
    return earliest;
}

// The origin is set once and stays until Clear, so elapsed times do not shift when the oldest rows
// are dropped.
void TrendHistory::NoteTime(core::EventTime time) {
    if (!m_origin) {
        m_origin = time;
    }
}

}  // namespace telvix::trend
