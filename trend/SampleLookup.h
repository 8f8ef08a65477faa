#pragma once

#include <optional>

#include "trend/TrendHistory.h"

namespace telvix::trend {

struct TrendSample {
    core::EventTime time{};
    double value = 0;  // NaN: a gap
};

// The sample of the series nearest to `time` (the earlier one on a tie), gaps included, so that
// a cursor over a gap reads "no value"; none when the series has no sample at all.
inline std::optional<TrendSample> NearestSample(const SeriesView& series, core::EventTime time) {
    const SampleTable& table = *series.table;
    if (table.Size() == 0) {
        return std::nullopt;
    }
    std::size_t row = table.LowerBound(time);
    if (row == table.Size() ||
        (row > 0 && time - table.TimeAt(row - 1) <= table.TimeAt(row) - time)) {
        row = row == 0 ? 0 : row - 1;
    }
    return TrendSample{table.TimeAt(row), series.ValueAt(row)};
}

}  // namespace telvix::trend
