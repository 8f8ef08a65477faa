/*
 * Supplies the benchmarks with input and CPU clocks. The input is either a long simulated stream,
 * noise included, or single frames that carry a number by which a receiver can recognise them.
 */
#include "bench/BenchStream.h"

#include <time.h>

#include <chrono>
#include <cstdio>

#include "core/protocol/TelemetryFrame.h"
#include "sim/ModuleSimulator.h"

namespace telvix::bench {

Stream SimulatorStream(std::size_t frames, bool harvester) {
    sim::SimulatorOptions options;
    options.harvester = harvester;
    options.garbage = true;
    // A fixed start rather than the current time: frame i is always asked for at exactly i
    // seconds, whenever the benchmark runs.
    const auto start = std::chrono::steady_clock::time_point{};
    sim::ModuleSimulator module(options, start);
    Stream stream;
    for (std::size_t i = 0; i < frames; ++i) {
        const sim::FrameOutput out = module.NextFrame(start + std::chrono::seconds(i));
        stream.bytes += out.noise;
        stream.bytes += out.frame;
    }
    stream.frames = frames;
    return stream;
}

std::string NumberedTacho(int number) {
    // Always four digits for a number from 0 up: 7 gives "0007", and 12345 wraps to "2345".
    char text[8];
    std::snprintf(text, sizeof text, "%04d", number % 10000);
    return text;
}

std::string NumberedFrame(int number) {
    const std::string text = "S000000 P00000000 H" + NumberedTacho(number) +
                             " J045 I+021 G045.5 U050.0 B000123.45 D0012345.678 K01234.5 "
                             "L01234.5 ";
    return core::EncodeTelemetryFrame(text);
}

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace telvix::bench
