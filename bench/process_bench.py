#!/usr/bin/env python3
"""Whole-process figures of the real telvix program under Xvfb (standard library only).

The program runs on a virtual X server with a pseudo-terminal given as its port; this script
plays the module on the master end and presses Start through the X server's test extension.

Figures:
  startup  start-up to the first painted window (the program's own probe,
           TELVIX_FIRST_PAINT_PROBE=1), offscreen and under Xvfb; median of warm runs.
  cpu      CPU share and wake-ups per second of the process over a fixed window: connected and
           idle; ten 96-byte frames a second written as whole frames; the same 960 B/s written
           byte by byte, one byte every 1.04 ms.
  memory   resident memory after start-up and along a day-equivalent run at the line's frame
           count (864,000 frames of 96 bytes), written as fast as the program reads them.

CPU comes from the per-thread scheduler statistics (/proc/PID/task/*/schedstat, nanoseconds),
wake-ups from the per-thread voluntary context switches (each one is a sleep that ended).
"""

import argparse
import binascii
import ctypes
import json
import os
import re
import select
import statistics
import subprocess
import sys
import threading
import time
import tty

BYTE_TIME = 10 / 9600  # one byte of 8N1 at 9600 baud
FRAME_PERIOD = 0.1  # ten frames a second fill the line


def frame(number):
    """A 96-byte telemetry frame, engine speed `number`, with its CRC-16/XMODEM trailer."""
    text = ("S000000 P00000000 H%04d J045 I+021 G045.5 U050.0 B000123.45 D0012345.678 "
            "K01234.5 L01234.5 " % (number % 10000)).encode("ascii")
    return text + b"Z" + b"%04X" % binascii.crc_hqx(text, 0)


class Xvfb:
    def __init__(self):
        self.display = None
        self.process = None
        for number in range(91, 120):
            if not os.path.exists("/tmp/.X11-unix/X%d" % number) and \
                    not os.path.exists("/tmp/.X%d-lock" % number):
                self.display = ":%d" % number
                break
        if self.display is None:
            raise RuntimeError("no free X display number")
        self.process = subprocess.Popen(
            ["Xvfb", self.display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        socket = "/tmp/.X11-unix/X" + self.display[1:]
        deadline = time.monotonic() + 10
        while not os.path.exists(socket):
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise RuntimeError("Xvfb did not start")
            time.sleep(0.05)

    def close(self):
        self.process.terminate()
        self.process.wait()


class XTest:
    """Mouse clicks through the X server's test extension (libX11 and libXtst by ctypes)."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.handle = self.x11.XOpenDisplay(display.encode())
        if not self.handle:
            raise RuntimeError("cannot open display " + display)

    def click(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.handle, -1, x, y, 0)
        self.x11.XFlush(self.handle)
        time.sleep(0.05)
        self.xtst.XTestFakeButtonEvent(self.handle, 1, 1, 0)
        self.x11.XFlush(self.handle)
        time.sleep(0.05)
        self.xtst.XTestFakeButtonEvent(self.handle, 1, 0, 0)
        self.x11.XFlush(self.handle)

    def close(self):
        self.x11.XCloseDisplay(self.handle)


class Line:
    """A pseudo-terminal in raw mode; the program opens the slave, the module is the master."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        self.path = os.ttyname(self.slave)
        os.set_blocking(self.master, False)
        self.draining = True
        self.drainer = threading.Thread(target=self._drain, daemon=True)
        self.drainer.start()

    def _drain(self):
        # Whatever the program sends (commands) is taken off the line.
        while self.draining:
            ready, _, _ = select.select([self.master], [], [], 0.2)
            if ready:
                try:
                    os.read(self.master, 4096)
                except BlockingIOError:
                    pass

    def write(self, data):
        view = memoryview(data)
        while view:
            try:
                view = view[os.write(self.master, view):]
            except BlockingIOError:
                select.select([], [self.master], [], 0.1)

    def unread(self):
        import fcntl
        import termios
        buffer = bytearray(4)
        fcntl.ioctl(self.slave, termios.FIONREAD, buffer)
        return int.from_bytes(buffer, sys.byteorder)

    def close(self):
        self.draining = False
        self.drainer.join()
        os.close(self.master)
        os.close(self.slave)


def process_cpu_ns(pid):
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


def process_switches(pid):
    voluntary = involuntary = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/status" % (pid, task)) as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        voluntary += int(line.split()[1])
                    elif line.startswith("nonvoluntary_ctxt_switches:"):
                        involuntary += int(line.split()[1])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return voluntary, involuntary


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


class Program:
    """The real telvix on the virtual display, connected to the line by a click on Start."""

    def __init__(self, build, display, line):
        self.line = line
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb")
        env.pop("TELVIX_FIRST_PAINT_PROBE", None)
        self.process = subprocess.Popen([os.path.join(build, "app", "telvix"), "--port", line.path],
                                        env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.pid = self.process.pid
        geometry = subprocess.run([os.path.join(build, "bench", "telvix-bench-geometry")], env=env,
                                  capture_output=True, text=True, check=True).stdout.split()
        self.button = [int(v) for v in geometry]
        self.origin = self._window_origin(display)

    def _window_origin(self, display):
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            info = subprocess.run(["xwininfo", "-display", display, "-name",
                                   self._title()], capture_output=True, text=True)
            x = re.search(r"Absolute upper-left X:\s+(-?\d+)", info.stdout)
            y = re.search(r"Absolute upper-left Y:\s+(-?\d+)", info.stdout)
            state = re.search(r"Map State:\s+(\w+)", info.stdout)
            if x and y and state and state.group(1) == "IsViewable":
                time.sleep(0.5)  # let the first paint settle
                return int(x.group(1)), int(y.group(1))
            time.sleep(0.1)
        raise RuntimeError("the window did not appear")

    @staticmethod
    def _title():
        return "Telvix Version 1.62"

    def connected(self):
        fd_dir = "/proc/%d/fd" % self.pid
        for fd in os.listdir(fd_dir):
            try:
                if os.readlink(os.path.join(fd_dir, fd)) == self.line.path:
                    return True
            except OSError:
                pass
        return False

    def connect(self, xtest):
        x, y, w, h = self.button
        xtest.click(self.origin[0] + x + w // 2, self.origin[1] + y + h // 2)
        deadline = time.monotonic() + 10
        while not self.connected():
            if time.monotonic() > deadline:
                raise RuntimeError("Start did not open the port")
            time.sleep(0.05)
        time.sleep(1.0)  # the purge after the open, and the start-up's last work

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def measure(pid, seconds):
    cpu0, (vol0, inv0), t0 = process_cpu_ns(pid), process_switches(pid), time.monotonic()
    time.sleep(seconds)
    cpu1, (vol1, inv1), t1 = process_cpu_ns(pid), process_switches(pid), time.monotonic()
    elapsed = t1 - t0
    return {
        "seconds": round(elapsed, 2),
        "cpu_percent_of_a_core": round(100 * (cpu1 - cpu0) / 1e9 / elapsed, 3),
        "wakeups_per_s": round((vol1 - vol0) / elapsed, 2),
        "context_switches_per_s": round((vol1 - vol0 + inv1 - inv0) / elapsed, 2),
    }


class PacedWriter(threading.Thread):
    """Ten frames a second, whole frames or byte by byte at the line's byte time."""

    def __init__(self, line, byte_by_byte):
        super().__init__(daemon=True)
        self.line = line
        self.byte_by_byte = byte_by_byte
        self.running = True

    def run(self):
        due = time.monotonic()
        number = 0
        while self.running:
            data = frame(number)
            number += 1
            if self.byte_by_byte:
                for value in data:
                    due += BYTE_TIME
                    pause = due - time.monotonic()
                    if pause > 0:
                        time.sleep(pause)
                    self.line.write(bytes([value]))
            else:
                due += FRAME_PERIOD
                self.line.write(data)
                pause = due - time.monotonic()
                if pause > 0:
                    time.sleep(pause)

    def stop(self):
        self.running = False
        self.join()


def cpu_figures(build, display, xtest, seconds):
    results = {}
    line = Line()
    program = Program(build, display, line)
    try:
        program.connect(xtest)
        results["connected_idle"] = measure(program.pid, seconds)
        for name, byte_by_byte in (("line_pace_whole_frames", False),
                                   ("line_pace_byte_by_byte", True)):
            writer = PacedWriter(line, byte_by_byte)
            writer.start()
            time.sleep(1.0)
            results[name] = measure(program.pid, seconds)
            writer.stop()
            time.sleep(0.5)
    finally:
        program.close()
        line.close()
    return results


def memory_figures(build, display, xtest, day_frames, max_seconds):
    line = Line()
    program = Program(build, display, line)
    samples = []
    try:
        program.connect(xtest)
        after_start = rss_kib(program.pid)
        chunk = b"".join(frame(n) for n in range(1000))
        written = 0
        start = time.monotonic()
        next_sample = day_frames // 10
        while written < day_frames and time.monotonic() - start < max_seconds:
            line.write(chunk)
            written += 1000
            if written >= next_sample:
                samples.append({"frames": written, "rss_kib": rss_kib(program.pid)})
                next_sample += day_frames // 10
        while line.unread() > 0 and time.monotonic() - start < max_seconds + 60:
            time.sleep(0.05)
        elapsed = time.monotonic() - start
        time.sleep(1.0)
        return {
            "rss_after_startup_kib": after_start,
            "frames_written": written,
            "day_fraction": round(written / day_frames, 3),
            "seconds": round(elapsed, 1),
            "intake_MB_per_s": round(written * 96 / elapsed / 1e6, 3),
            "rss_after_run_kib": rss_kib(program.pid),
            "rss_along_the_run": samples,
        }
    finally:
        program.close()
        line.close()


def startup_figures(build, display, runs):
    results = {}
    for platform in ("offscreen", "xcb"):
        times = []
        for _ in range(runs + 1):  # the first run warms the caches and is not counted
            env = dict(os.environ, TELVIX_FIRST_PAINT_PROBE="1", QT_QPA_PLATFORM=platform,
                       DISPLAY=display)
            out = subprocess.run([os.path.join(build, "app", "telvix")], env=env,
                                 capture_output=True, text=True, timeout=30).stdout
            found = re.search(r"first paint after ([\d.]+) ms", out)
            if found:
                times.append(float(found.group(1)))
        warm = times[1:]
        results[platform] = {"runs": len(warm),
                             "median_ms": round(statistics.median(warm), 1) if warm else None,
                             "max_ms": round(max(warm), 1) if warm else None}
    return results


def machine():
    model = ""
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    return {"nproc": os.cpu_count(), "cpu": model, "kernel": os.uname().release,
            "load_average_at_start": [round(v, 2) for v in os.getloadavg()]}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="build directory (bench preset)")
    parser.add_argument("--figures", default="startup,cpu,memory")
    parser.add_argument("--seconds", type=float, default=20, help="CPU measuring window")
    parser.add_argument("--startup-runs", type=int, default=10)
    parser.add_argument("--day-frames", type=int, default=864000)
    parser.add_argument("--max-seconds", type=float, default=300,
                        help="time limit of the day-equivalent run")
    parser.add_argument("--json", help="also write the figures to this file")
    args = parser.parse_args()

    figures = set(args.figures.split(","))
    results = {"machine": machine()}
    xvfb = Xvfb()
    xtest = XTest(xvfb.display)
    try:
        if "startup" in figures:
            results["startup_to_first_paint"] = startup_figures(args.build, xvfb.display,
                                                                args.startup_runs)
        if "cpu" in figures:
            results["cpu_and_wakeups"] = cpu_figures(args.build, xvfb.display, xtest,
                                                     args.seconds)
        if "memory" in figures:
            results["memory"] = memory_figures(args.build, xvfb.display, xtest, args.day_frames,
                                               args.max_seconds)
    finally:
        xtest.close()
        xvfb.close()
    results["machine"]["load_average_at_end"] = [round(v, 2) for v in os.getloadavg()]
    text = json.dumps(results, indent=2)
    print(text)
    if args.json:
        with open(args.json, "w") as f:
            f.write(text + "\n")


if __name__ == "__main__":
    main()
