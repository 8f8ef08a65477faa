#!/usr/bin/env bash
# Builds the bench preset and runs every benchmark; BENCHMARKS.md says what each figure means.
#   1. in-process (Google Benchmark): the core on the simulator's stream; the window offscreen
#      on a pseudo-terminal: end-to-end flood, frame-to-screen latency, command latency;
#   2. whole-process (bench/process_bench.py): the real telvix under Xvfb: start-up to first
#      paint, CPU and wake-ups per second (idle, line pace as whole frames and byte by byte),
#      resident memory after start-up and along a day-equivalent run.
# Results go to build/bench/results/ (JSON) and to standard output.
# Environment: BENCH_FILTER (Google Benchmark filter, default all), BENCH_SECONDS (CPU window,
# default 30), BENCH_FIGURES (process figures, default startup,cpu,memory).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset bench -DTELVIX_BUILD_TESTS=OFF >/dev/null
cmake --build --preset bench --target telvix telvix-bench-core telvix-bench-window \
    telvix-bench-geometry telvix-bench-handoff telvix-bench-trend telvix-bench-trend-plot

build=build/bench
results=$build/results
mkdir -p "$results"
filter=${BENCH_FILTER:-.}

printf '\n=== core ===\n'
"$build/bench/telvix-bench-core" --benchmark_filter="$filter" \
    --benchmark_out="$results/core.json" --benchmark_out_format=json

printf '\n=== bare hand-over of a byte-by-byte line ===\n'
"$build/bench/telvix-bench-handoff" --benchmark_filter="$filter" \
    --benchmark_out="$results/handoff.json" --benchmark_out_format=json

printf '\n=== trends: history, decimation, plot redraw (offscreen) ===\n'
"$build/bench/telvix-bench-trend" --benchmark_filter="$filter" \
    --benchmark_out="$results/trend.json" --benchmark_out_format=json
"$build/bench/telvix-bench-trend-plot" --benchmark_filter="$filter" \
    --benchmark_out="$results/trend-plot.json" --benchmark_out_format=json

printf '\n=== window (offscreen) ===\n'
QT_QPA_PLATFORM=offscreen "$build/bench/telvix-bench-window" --benchmark_filter="$filter" \
    --benchmark_out="$results/window.json" --benchmark_out_format=json

printf '\n=== whole process (Xvfb) ===\n'
python3 bench/process_bench.py --build "$build" --seconds "${BENCH_SECONDS:-30}" \
    --figures "${BENCH_FIGURES:-startup,cpu,memory}" --json "$results/process.json"
