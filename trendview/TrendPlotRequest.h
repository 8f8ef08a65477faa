#pragma once

#include <optional>
#include <vector>

#include "core/model/TelemetryEvents.h"
#include "trend/TrendSeries.h"

namespace telvix::trendview {

// What a plot shows: the series, in legend order, over the times from `from` to `to`, and
// where a cursor reads out the values.
struct TrendPlotRequest {
    std::vector<trend::TrendSeries> series;
    core::EventTime from{};
    core::EventTime to{};
    std::optional<core::EventTime> cursor;
};

}  // namespace telvix::trendview
