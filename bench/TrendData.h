#pragma once

#include "trend/TrendHistory.h"

namespace telvix::bench {

inline constexpr int kTrendSeries = 12;
inline constexpr int kTrendSamples = 86'400;

// 24 hours at one frame a second of twelve series (changing values, a gap now and then), in a
// history of the default bound.
inline void FillDay(trend::TrendHistory& history) {
    trend::TrendHistory::FrameValues values{};
    for (int second = 0; second < kTrendSamples; ++second) {
        values.fill(trend::SampleTable::kGap);
        for (int series = 0; series < kTrendSeries; ++series) {
            const bool gap = (second + series * 977) % 3'600 < 5;
            values[static_cast<std::size_t>(series)] =
                gap ? trend::SampleTable::kGap
                    : (second % (600 + series * 37)) * (series + 1) * 0.25;
        }
        history.AppendFrame(std::chrono::seconds(second), values);
    }
}

}  // namespace telvix::bench
