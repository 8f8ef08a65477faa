// The trend history on its own: decimating 24 hours of twelve series to a plot's pixel columns
// (whole range, and a zoomed hour), and the history's memory for those 24 hours.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/TrendData.h"
#include "trend/Decimation.h"

namespace telvix::bench {
namespace {

using namespace std::chrono_literals;

const trend::TrendHistory& Day() {
    static const trend::TrendHistory history = [] {
        trend::TrendHistory filled;
        FillDay(filled);
        return filled;
    }();
    return history;
}

void DecimateSeries(benchmark::State& state, core::EventTime t0, core::EventTime t1) {
    const trend::TrendHistory& history = Day();
    const int columns = static_cast<int>(state.range(0));
    std::vector<trend::PlotColumn> out;
    for (auto _ : state) {
        for (int series = 0; series < kTrendSeries; ++series) {
            trend::Decimate(history.Series(static_cast<trend::TrendSeries>(series)), t0, t1,
                            columns, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
}

// The whole day on 1,000 to 4,000 pixel columns: the data side of a full redraw.
void BM_TrendDecimateDay(benchmark::State& state) {
    DecimateSeries(state, 0s, 86'399s);
}
BENCHMARK(BM_TrendDecimateDay)->Arg(1000)->Arg(1920)->Arg(4000)->Unit(benchmark::kMillisecond);

// One hour in the middle: what a zoomed-in redraw or a pan step costs.
void BM_TrendDecimateHour(benchmark::State& state) {
    DecimateSeries(state, 40'000s, 43'600s);
}
BENCHMARK(BM_TrendDecimateHour)->Arg(1920)->Unit(benchmark::kMillisecond);

// The memory the day takes (reported as a counter; the time is that of filling it).
void BM_TrendHistoryMemory(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        trend::TrendHistory history;
        FillDay(history);
        bytes = history.MemoryBytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["history_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_TrendHistoryMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace telvix::bench

BENCHMARK_MAIN();
