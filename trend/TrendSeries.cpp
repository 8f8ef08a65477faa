/*
 * Finds a series by exact, case-sensitive name; a table row's index is the series' enum value.
 */
#include "trend/TrendSeries.h"

namespace telvix::trend {

std::optional<TrendSeries> FindTrendSeries(std::string_view name) {
    for (std::size_t i = 0; i < kTrendSeriesCount; ++i) {
        if (kTrendSeriesInfo[i].name == name) {
            return static_cast<TrendSeries>(i);
        }
    }
    return std::nullopt;
}

}  // namespace telvix::trend
