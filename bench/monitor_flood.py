#!/usr/bin/env python3
"""`telvix-cli monitor` under a flood of valid frames, alone, builds interleaved.

Usage:  monitor_flood.py --build DIR [--build DIR2 ...] [--rounds 3] [--seconds 4]

Each round starts the monitor of every build in turn on a fresh pseudo-terminal (its output to
a file, as side_by_side.py runs it), writes frames as fast as the line takes them for SECONDS
and prints, per run: MB/s taken in, the monitor's CPU (its threads' run time, % of a core), its
CPU per frame, the generator's CPU (this script's process), and the frames lost (written and
not printed). The medians per build follow. Several builds in one run share the machine's load
round by round, so their figures compare better than separate runs.
"""

import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import process_bench as pb  # noqa: E402
import side_by_side as sbs  # noqa: E402


class Context:
    def __init__(self, build):
        self.build = build


def run_once(build, seconds):
    line = pb.Line()
    program = None
    try:
        program = sbs.Cli(Context(build), line)
        flood = sbs.Flood(line)
        generator0 = time.process_time()
        cpu0, t0 = pb.process_cpu_ns(program.pid), time.monotonic()
        flood.start()
        time.sleep(seconds)
        flood.stop()
        elapsed = time.monotonic() - t0
        cpu = (pb.process_cpu_ns(program.pid) - cpu0) / 1e9
        generator = time.process_time() - generator0
        while line.unread() > 0:
            time.sleep(0.05)
        time.sleep(0.5)
        return {
            "MB_per_s": flood.frames * 96 / elapsed / 1e6,
            "cpu_percent": 100 * cpu / elapsed,
            "us_per_frame": 1e6 * cpu / max(flood.frames, 1),
            "generator_percent": 100 * generator / elapsed,
            "frames_lost": flood.frames - program.printed(),
            "load": os.getloadavg()[0],
        }
    finally:
        if program is not None:
            program.close()
        line.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", action="append", required=True)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=4)
    args = parser.parse_args()
    results = {build: [] for build in args.build}
    for round_number in range(1, args.rounds + 1):
        for build in args.build:
            r = run_once(build, args.seconds)
            results[build].append(r)
            print("round %d %s: %.2f MB/s, %.0f %% of a core, %.2f us/frame, generator %.0f %%, "
                  "lost %d, load %.1f" % (round_number, build, r["MB_per_s"], r["cpu_percent"],
                                          r["us_per_frame"], r["generator_percent"],
                                          r["frames_lost"], r["load"]), flush=True)
    for build, runs in results.items():
        print("median %s: %.2f MB/s, %.0f %% of a core, %.2f us/frame; frames lost: %s" % (
            build, statistics.median(r["MB_per_s"] for r in runs),
            statistics.median(r["cpu_percent"] for r in runs),
            statistics.median(r["us_per_frame"] for r in runs),
            [r["frames_lost"] for r in runs]))


if __name__ == "__main__":
    main()
