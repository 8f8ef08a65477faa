#!/usr/bin/env python3
"""Side by side: the telvix window, `telvix-cli monitor` and CuteCom on the same streams.

Usage:  side_by_side.py --build DIR [--rounds 3] [--seconds 20] [--flood-seconds 10] [--json F]

DIR is a build with the window, the command-line tool and the window's geometry probe
(bench/telvix-bench-geometry, e.g. the bench preset's build/bench). External programs: Xvfb,
xwininfo, xdotool, cutecom, cc. Standard library only; the line, the process figures and the
window's connection come from process_bench.py.

Each round runs every program once, in turn, on a fresh pseudo-terminal (this script plays the
module on the master end) and measures, with the program connected:
  idle     nothing sent;
  frames   ten 96-byte frames a second, each written at once (960 B/s, a full 9600-baud line);
  bytes    the same stream, one byte every 1.04 ms;
  flood    valid frames written as fast as the pty takes them: bytes/s taken in, then how long
           the program stays busy after the last byte (until a 100 ms window costs it less than
           2 % of a core), and its resident memory afterwards. For telvix-cli the events it
           printed are counted against the frames written: nothing may be lost.
CPU is the sum over the process's threads of their run time, wake-ups the sum of their
voluntary context switches (each one a sleep that ended). The rounds interleave the programs,
so a change in the machine's load hits all of them alike; every pair (telvix/CuteCom and
telvix-cli/CuteCom of the same round) gives a ratio, and the table shows the median of the
ratios with the load average seen before each round.

CuteCom cannot open a bare pseudo-terminal: its serial library asks for the modem lines
(TIOCMGET), which the pty driver answers with ENOTTY. It runs with LD_PRELOAD of
pty_modem_lines.c (built here with cc), which answers those requests on pty slaves. Its
settings (the device, 9600 8N1, no flow control) go to CuteCom5.conf under a private
XDG_CONFIG_HOME; its Open button is pressed with Alt+O.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import process_bench as pb  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
BUSY_SHARE = 0.02  # below this share of a core over BUSY_WINDOW a program counts as idle
BUSY_WINDOW = 0.1


def build_shim(directory):
    shim = os.path.join(directory, "pty_modem_lines.so")
    subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-o", shim,
                    os.path.join(HERE, "pty_modem_lines.c"), "-ldl"], check=True)
    return shim


def holds_open(pid, path):
    fd_dir = "/proc/%d/fd" % pid
    for fd in os.listdir(fd_dir):
        try:
            if os.readlink(os.path.join(fd_dir, fd)) == path:
                return True
        except OSError:
            pass
    return False


def wait_until_open(pid, path, what):
    deadline = time.monotonic() + 20
    while not holds_open(pid, path):
        if time.monotonic() > deadline:
            raise RuntimeError(what + " did not open the port")
        time.sleep(0.05)
    time.sleep(1.0)  # the purge after the open, and the start-up's last work


class Window:
    name = "telvix"

    def __init__(self, ctx, line):
        self.program = pb.Program(ctx.build, ctx.display, line)
        self.program.connect(ctx.xtest)
        self.pid = self.program.pid

    def printed(self):
        return None

    def close(self):
        self.program.close()


class Cli:
    name = "telvix-cli"

    def __init__(self, ctx, line):
        self.output = tempfile.NamedTemporaryFile(prefix="telvix-cli-", suffix=".jsonl")
        self.process = subprocess.Popen(
            [os.path.join(ctx.build, "cli", "telvix-cli"), "monitor", "--port", line.path],
            stdout=self.output, stderr=subprocess.DEVNULL)
        self.pid = self.process.pid
        wait_until_open(self.pid, line.path, "telvix-cli monitor")

    def printed(self):
        with open(self.output.name, "rb") as f:
            return sum(1 for line in f if b'"frame"' in line)

    def close(self):
        self.process.terminate()
        self.process.wait(10)
        self.output.close()


class CuteCom:
    name = "cutecom"

    def __init__(self, ctx, line):
        self.config = tempfile.TemporaryDirectory(prefix="cutecom-")
        os.makedirs(os.path.join(self.config.name, "CuteCom"))
        with open(os.path.join(self.config.name, "CuteCom", "CuteCom5.conf"), "w") as f:
            f.write("[sessions]\n1\\BaudRate=9600\n1\\DataBits=8\n1\\Device=%s\n"
                    "1\\FlowControl=0\n1\\OpenMode=3\n1\\Parity=0\n1\\StopBits=1\n"
                    "1\\name=Default\n1\\showCtrlCharacters=false\n1\\showTimestamp=false\n"
                    "size=1\n" % line.path)
        self.env = dict(os.environ, DISPLAY=ctx.display, QT_QPA_PLATFORM="xcb",
                        XDG_CONFIG_HOME=self.config.name, LD_PRELOAD=ctx.shim)
        self.process = subprocess.Popen(["cutecom"], env=self.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.pid = self.process.pid
        deadline = time.monotonic() + 20
        while not holds_open(self.pid, line.path):
            if time.monotonic() > deadline:
                raise RuntimeError("CuteCom did not open the port")
            self._press_open()
            time.sleep(0.5)
        time.sleep(1.0)

    def _press_open(self):
        # Only the program measured is on this X server.
        windows = subprocess.run(["xdotool", "search", "--name", "CuteCom"], env=self.env,
                                 capture_output=True, text=True).stdout.split()
        for window in windows:
            for command in (["windowfocus", window], ["key", "--window", window, "alt+o"]):
                subprocess.run(["xdotool"] + command, env=self.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)

    def printed(self):
        return None

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.config.cleanup()


class Flood(threading.Thread):
    """Valid frames as fast as the line takes them."""

    def __init__(self, line):
        super().__init__(daemon=True)
        self.line = line
        self.running = True
        self.frames = 0
        self.chunk = b"".join(pb.frame(n) for n in range(100))

    def run(self):
        while self.running:
            self.line.write(self.chunk)
            self.frames += 100

    def stop(self):
        self.running = False
        self.join()


def busy_after(pid, limit=10.0):
    """Seconds until a BUSY_WINDOW costs the process less than BUSY_SHARE of a core."""
    start = time.monotonic()
    before = pb.process_cpu_ns(pid)
    while time.monotonic() - start < limit:
        window_start = time.monotonic()
        time.sleep(BUSY_WINDOW)
        now = pb.process_cpu_ns(pid)
        if (now - before) / 1e9 < BUSY_SHARE * BUSY_WINDOW:
            return round(window_start - start, 3)
        before = now
    return limit


def session(ctx, subject, args):
    line = pb.Line()
    program = None
    try:
        program = subject(ctx, line)
        result = {"idle": pb.measure(program.pid, args.seconds)}
        for name, byte_by_byte in (("frames", False), ("bytes", True)):
            writer = pb.PacedWriter(line, byte_by_byte)
            writer.start()
            time.sleep(1.0)
            result[name] = pb.measure(program.pid, args.seconds)
            writer.stop()
            time.sleep(0.5)
        printed_before = program.printed()
        flood = Flood(line)
        cpu0, t0 = pb.process_cpu_ns(program.pid), time.monotonic()
        flood.start()
        time.sleep(args.flood_seconds)
        flood.stop()
        elapsed = time.monotonic() - t0
        cpu = (pb.process_cpu_ns(program.pid) - cpu0) / 1e9
        busy = busy_after(program.pid)
        while line.unread() > 0:
            time.sleep(0.05)
        result["flood"] = {
            "MB_per_s": round(flood.frames * 96 / elapsed / 1e6, 3),
            "cpu_percent_of_a_core": round(100 * cpu / elapsed, 1),
            "busy_after_s": busy,
            "rss_after_kib": pb.rss_kib(program.pid),
        }
        if printed_before is not None:
            time.sleep(0.5)
            result["flood"]["frames_lost"] = flood.frames - (program.printed() - printed_before)
        return result
    finally:
        if program is not None:
            program.close()
        line.close()


FIGURES = [
    ("idle CPU", ("idle", "cpu_percent_of_a_core")),
    ("idle wake-ups/s", ("idle", "wakeups_per_s")),
    ("frames CPU", ("frames", "cpu_percent_of_a_core")),
    ("frames wake-ups/s", ("frames", "wakeups_per_s")),
    ("bytes CPU", ("bytes", "cpu_percent_of_a_core")),
    ("bytes wake-ups/s", ("bytes", "wakeups_per_s")),
    ("flood MB/s", ("flood", "MB_per_s")),
    ("busy after flood, s", ("flood", "busy_after_s")),
    ("RSS after flood, KiB", ("flood", "rss_after_kib")),
]


def figure(result, path):
    return result[path[0]][path[1]]


def ratio(a, b):
    return a / b if b else float("inf") if a else 1.0


def table(rounds):
    names = [s.name for s in (Window, Cli, CuteCom)]
    lines = ["| figure | " + " | ".join(names) + " | telvix/cutecom | telvix-cli/cutecom |",
             "|---|---|---|---|---|---|"]
    for label, path in FIGURES:
        medians = [statistics.median(figure(r[n], path) for r in rounds) for n in names]
        ratios = [statistics.median(ratio(figure(r[n], path), figure(r["cutecom"], path))
                                    for r in rounds) for n in names[:2]]
        lines.append("| %s | %s | %s |" % (label, " | ".join("%g" % m for m in medians),
                                           " | ".join("%.2f" % q for q in ratios)))
    loads = ", ".join("%.1f" % r["load"] for r in rounds)
    lost = [r["telvix-cli"]["flood"].get("frames_lost") for r in rounds]
    lines.append("")
    lines.append("load average before each round: %s; telvix-cli frames lost under flood: %s"
                 % (loads, lost))
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--flood-seconds", type=float, default=10)
    parser.add_argument("--json")
    args = parser.parse_args()

    class Context:
        pass

    ctx = Context()
    ctx.build = os.path.abspath(args.build)
    scratch = tempfile.TemporaryDirectory(prefix="side-by-side-")
    ctx.shim = build_shim(scratch.name)
    xvfb = pb.Xvfb()
    ctx.display = xvfb.display
    ctx.xtest = pb.XTest(xvfb.display)
    rounds = []
    try:
        for number in range(args.rounds):
            result = {"load": os.getloadavg()[0]}
            for subject in (Window, CuteCom, Cli):
                print("round %d: %s" % (number + 1, subject.name), file=sys.stderr, flush=True)
                result[subject.name] = session(ctx, subject, args)
            rounds.append(result)
    finally:
        xvfb.close()
    print(table(rounds))
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"machine": pb.machine(), "rounds": rounds}, f, indent=1)


if __name__ == "__main__":
    main()
