#!/usr/bin/env python3
"""`telvix-cli monitor` under a flood, with and without a session being recorded.

Usage:  record_flood.py --build DIR [--rounds 3] [--flood-seconds 5] [--json F]

DIR is a build with the command-line tool (DIR/cli/telvix-cli). Standard library only; the line
and the frames come from process_bench.py, the flood is the one of side_by_side.py: valid
96-byte frames written as fast as the pty takes them.

Each round runs the monitor twice on a fresh pseudo-terminal, plain and with
`--session F.telvix`, in alternating order, so that a change in the machine's load hits both
alike. For each run: the flood's intake (bytes/s taken in while writing), the CPU the process
used (all its threads), and the frames printed against the frames written. With a session, once
the monitor has been stopped (SIGTERM, which finishes the file), the file is read back with
Python's sqlite3: the received bytes against the bytes written, and the frame events against
the frames written. Nothing may be lost.
"""

import argparse
import json
import os
import signal
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import process_bench as pb  # noqa: E402
import side_by_side as sbs  # noqa: E402


def printed_frames(path):
    with open(path, "rb") as f:
        return sum(1 for line in f if b'"frame"' in line)


def session_counts(path):
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    try:
        received = db.execute("SELECT coalesce(sum(length(bytes)), 0) FROM chunks"
                              " WHERE direction = 'rx'").fetchone()[0]
        frames = db.execute("SELECT count(*) FROM events WHERE kind = 'frame'").fetchone()[0]
        return received, frames
    finally:
        db.close()


def run(build, seconds, record, folder):
    line = pb.Line()
    output = tempfile.NamedTemporaryFile(prefix="telvix-cli-", suffix=".jsonl", dir=folder)
    session = os.path.join(folder, "flood.telvix")
    command = [os.path.join(build, "cli", "telvix-cli"), "monitor", "--port", line.path]
    if record:
        command += ["--session", session]
    process = subprocess.Popen(command, stdout=output, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 20
        while not sbs.holds_open(process.pid, line.path):
            if time.monotonic() > deadline:
                raise RuntimeError("telvix-cli monitor did not open the port")
            time.sleep(0.05)
        time.sleep(1.0)
        flood = sbs.Flood(line)
        cpu0, t0 = pb.process_cpu_ns(process.pid), time.monotonic()
        flood.start()
        time.sleep(seconds)
        flood.stop()
        elapsed = time.monotonic() - t0
        while line.unread() > 0:
            time.sleep(0.05)
        time.sleep(0.5)
        cpu = (pb.process_cpu_ns(process.pid) - cpu0) / 1e9
        result = {
            "MB_per_s": round(flood.frames * 96 / elapsed / 1e6, 3),
            "cpu_percent_of_a_core": round(100 * cpu / elapsed, 1),
            "frames_written": flood.frames,
            "frames_lost": flood.frames - printed_frames(output.name),
        }
        stopping = time.monotonic()
        process.send_signal(signal.SIGTERM)
        process.wait(120)
        if record:
            result["finish_s"] = round(time.monotonic() - stopping, 2)
            received, frames = session_counts(session)
            result["recorded_lost_bytes"] = flood.frames * 96 - received
            result["recorded_lost_frames"] = flood.frames - frames
        return result
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        output.close()
        line.close()
        for suffix in ("", "-wal", "-shm"):
            if os.path.exists(session + suffix):
                os.remove(session + suffix)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--flood-seconds", type=float, default=5)
    parser.add_argument("--json")
    args = parser.parse_args()
    rounds = []
    with tempfile.TemporaryDirectory(prefix="telvix-record-flood-") as folder:
        for number in range(args.rounds):
            load = os.getloadavg()[0]
            order = (False, True) if number % 2 == 0 else (True, False)
            result = {"load": round(load, 2)}
            for record in order:
                result["recorded" if record else "plain"] = run(
                    args.build, args.flood_seconds, record, folder)
            rounds.append(result)
            print(json.dumps(result), flush=True)
    ratios = [r["recorded"]["MB_per_s"] / r["plain"]["MB_per_s"] for r in rounds]
    print("recorded/plain flood intake: median %.2f (%s)"
          % (statistics.median(ratios), ", ".join("%.2f" % x for x in ratios)))
    if args.json:
        with open(args.json, "w") as f:
            json.dump(rounds, f, indent=1)


if __name__ == "__main__":
    main()
