// Replaying a day-equivalent session in the window (offscreen): opening it and showing the state
// at a point of it — every field, LED and lamp, the CRC count, the read-back and the receive
// log's tail laid out in its pane — as File -> Open Session and the replay bar's slider do.
// Compare with BM_DaySessionOpenAndSeek of telvix-bench-session, the library alone.
#include <benchmark/benchmark.h>

#include <QString>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "app/dialog/MonitorDialog.h"
#include "app/dialog/WindowDisplay.h"
#include "app/recordings/SessionReplayFeature.h"
#include "app/shell/MainWindow.h"
#include "bench/SessionFile.h"
#include "core/TelemetryMonitor.h"
#include "serial/discovery/PortNameSource.h"

namespace telvix::bench {
namespace {

using std::chrono::nanoseconds;

// The machine's own ports stay out of the window's list.
class NoPortNames : public serial::PortNameSource {
  public:
    serial::PortScan ScanPorts() override { return {}; }
};

const SessionFile& DaySession() {
    static const SessionFile file("telvix-bench-window-day", 864'000, 138, Events::Recorded);
    return file;
}

nanoseconds Share(nanoseconds duration, std::int64_t percent) {
    return nanoseconds(static_cast<std::int64_t>(static_cast<double>(duration.count()) *
                                                 static_cast<double>(percent) / 100.0));
}

// The window that replays, with no link and no ports.
struct ReplayWindow {
    ReplayWindow() : window(Options()), replay(window, [](QWidget&) { return QString(); }) {
        window.show();
    }
    static app::LinkOptions Options() {
        static NoPortNames names;
        app::LinkOptions options;
        options.portNames = &names;
        return options;
    }
    // Shows the position's state now, receive log included, as the next paint would.
    void Show() { window.Dialog().Display().ApplyPendingUpdates(); }

    app::MainWindow window;
    app::SessionReplayFeature replay;
};

// Opens the session in a fresh window and seeks to a share of it (the argument, in per cent).
void BM_WindowDaySessionOpenAndSeek(benchmark::State& state) {
    const SessionFile& file = DaySession();
    const nanoseconds to = Share(file.Duration(), state.range(0));
    const QString path = QString::fromStdString(file.Path());
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<ReplayWindow>();
        state.ResumeTiming();
        if (!rig->replay.Open(path)) {
            state.SkipWithError("the session could not be opened");
            break;
        }
        rig->replay.Player().Pause();
        rig->replay.Player().SeekTo(to);
        rig->Show();
        benchmark::DoNotOptimize(rig->window.Dialog().Monitor().CrcErrors());
        state.PauseTiming();
        rig.reset();
        state.ResumeTiming();
    }
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file.Path())) / 1e6;
}
BENCHMARK(BM_WindowDaySessionOpenAndSeek)
    ->Arg(0)
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A seek in a session already open, from another point of it (the slider dragged there).
void BM_WindowDaySessionSeek(benchmark::State& state) {
    const SessionFile& file = DaySession();
    ReplayWindow rig;
    if (!rig.replay.Open(QString::fromStdString(file.Path()))) {
        state.SkipWithError("the session could not be opened");
        return;
    }
    rig.replay.Player().Pause();
    const nanoseconds to = Share(file.Duration(), state.range(0));
    const nanoseconds from = Share(file.Duration(), state.range(0) < 50 ? 75 : 25);
    for (auto _ : state) {
        state.PauseTiming();
        rig.replay.Player().SeekTo(from);
        rig.Show();
        state.ResumeTiming();
        rig.replay.Player().SeekTo(to);
        rig.Show();
        benchmark::DoNotOptimize(rig.window.Dialog().Monitor().CrcErrors());
    }
}
BENCHMARK(BM_WindowDaySessionSeek)
    ->Arg(0)
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
}  // namespace telvix::bench
