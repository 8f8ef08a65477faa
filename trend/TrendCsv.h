#pragma once

#include <ostream>
#include <span>

#include "trend/TrendHistory.h"

namespace telvix::trend {

// Writes the samples of the chosen series from `from` to `to` (both included) as CSV: a header
// "time_s" and the series' names, then one row per sample time in order. The time is in seconds
// since the history's origin with nine decimals (the exact nanoseconds); a number is written
// in its shortest form that reads back as the same double; an empty cell is no number (a gap,
// or a row of the other sampling: frame series have a row per frame, the CRC error rate one
// per minute). Returns false when the stream failed.
bool WriteTrendCsv(std::ostream& out, const TrendHistory& history,
                   std::span<const TrendSeries> series, core::EventTime from, core::EventTime to);

}  // namespace telvix::trend
