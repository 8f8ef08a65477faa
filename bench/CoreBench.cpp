// Reception and decoding on the platform-free core with the in-memory display: bytes per
// second through OnByteReceived (CRC check, DecodeTelemetry, flags, log text) on the
// simulator's drive.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/BenchStream.h"
#include "core/TelemetryMonitor.h"
#include "core/display/MemoryDisplay.h"
#include "core/model/TelemetryListener.h"
#include "core/protocol/MonotonicClock.h"

namespace telvix::bench {
namespace {

// Takes the events as a reporting front end would, keeping only what it needs to look at them.
class EventSink : public core::TelemetryListener {
  public:
    void OnFrame(const core::FrameEvent& event) override {
        benchmark::DoNotOptimize(event.state.Field(core::TelemetryField::Speed).value);
    }
    void OnCrcError(const core::CrcErrorEvent& event) override {
        benchmark::DoNotOptimize(event.crcErrors);
    }
    void OnReply(const core::ReplyEvent& event) override { benchmark::DoNotOptimize(event.reply); }
};

void FeedStream(benchmark::State& state, bool harvester,
                core::TelemetryListener* listener = nullptr) {
    const Stream stream = SimulatorStream(2000, harvester);
    core::MemoryDisplay display;
    core::TelemetryMonitor monitor(display);
    monitor.ResetDisplay();
    monitor.ResetReceivePosition();
    core::ZeroClock clock;
    if (listener != nullptr) {
        monitor.SetListener(*listener, clock);
    }
    for (auto _ : state) {
        for (char byte : stream.bytes) {
            monitor.OnByteReceived(static_cast<std::uint8_t>(byte));
        }
        // What the display keeps for its readers would otherwise grow with every pass.
        display.ClearRxLog();
        display.ClearInvalidations();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.bytes.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * stream.frames));
    state.counters["bytes_per_frame"] =
        static_cast<double>(stream.bytes.size()) / static_cast<double>(stream.frames);
    if (monitor.CrcErrors() != 0) {
        state.SkipWithError("the simulator's frames failed their CRC");
    }
}

void BM_CoreSimulatorStream(benchmark::State& state) {
    FeedStream(state, false);
}
BENCHMARK(BM_CoreSimulatorStream)->Unit(benchmark::kMillisecond);

void BM_CoreSimulatorStreamHarvester(benchmark::State& state) {
    FeedStream(state, true);
}
BENCHMARK(BM_CoreSimulatorStreamHarvester)->Unit(benchmark::kMillisecond);

// The same with a listener told every event, each with a snapshot of the whole state.
void BM_CoreSimulatorStreamWithListener(benchmark::State& state) {
    EventSink sink;
    FeedStream(state, false, &sink);
}
BENCHMARK(BM_CoreSimulatorStreamWithListener)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace telvix::bench
