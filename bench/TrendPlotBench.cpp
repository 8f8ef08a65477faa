// The trend plot's drawing with QPainter on an off-screen image as large as a full-HD window's
// plot: a redraw of the whole day (12 series x 86,400 samples), of a zoomed hour, a pan step,
// and what following live costs: the recorder per frame and a redraw of the last minutes.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "bench/TrendData.h"
#include "trend/TrendRecorder.h"
#include "trendview/TrendPlotPainter.h"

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

std::vector<trend::TrendSeries> TwelveSeries() {
    std::vector<trend::TrendSeries> series;
    for (int i = 0; i < kTrendSeries; ++i) {
        series.push_back(static_cast<trend::TrendSeries>(i));
    }
    return series;
}

void Redraw(benchmark::State& state, core::EventTime from, core::EventTime to,
            core::EventTime stepPerRedraw) {
    QImage image(1920, 1080, QImage::Format_RGB32);
    trendview::TrendPlotRequest request{TwelveSeries(), from, to, (from + to) / 2};
    const bool antialiased = state.range(0) != 0;
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, antialiased);
        trendview::PaintTrendPlot(painter, image.rect(), Day(), request);
        request.from += stepPerRedraw;
        request.to += stepPerRedraw;
    }
}

// Everything: layout and decimation of all 1,036,800 samples, axes, lines, legend, cursor.
void BM_TrendRedrawDay(benchmark::State& state) {
    Redraw(state, 0s, 86'399s, 0s);
}
BENCHMARK(BM_TrendRedrawDay)->ArgName("antialiased")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Zoomed in on an hour.
void BM_TrendRedrawHour(benchmark::State& state) {
    Redraw(state, 40'000s, 43'600s, 0s);
}
BENCHMARK(BM_TrendRedrawHour)
    ->ArgName("antialiased")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// Panning the whole day's width by a few pixels per redraw (the range keeps its length).
void BM_TrendRedrawPanDay(benchmark::State& state) {
    Redraw(state, 0s, 86'399s, 60s);
}
BENCHMARK(BM_TrendRedrawPanDay)
    ->ArgName("antialiased")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// Following live: the last 5 minutes, as the window shows them by default.
void BM_TrendRedrawLive(benchmark::State& state) {
    Redraw(state, 86'099s, 86'399s, 0s);
}
BENCHMARK(BM_TrendRedrawLive)->ArgName("antialiased")->Arg(0)->Unit(benchmark::kMillisecond);

// The recorder's share of a frame: a sample for every frame series from the snapshot.
void BM_TrendRecordFrame(benchmark::State& state) {
    trend::TrendHistory history;
    trend::TrendRecorder recorder(history);
    core::TelemetrySnapshot snapshot;
    for (std::size_t i = 0; i < core::kTelemetryFieldCount; ++i) {
        snapshot.fields[i].value = static_cast<double>(i);
    }
    std::int64_t frame = 0;
    for (auto _ : state) {
        recorder.OnFrame({std::chrono::milliseconds(100 * frame++), "", snapshot});
    }
}
BENCHMARK(BM_TrendRecordFrame);

}  // namespace
}  // namespace telvix::bench

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
