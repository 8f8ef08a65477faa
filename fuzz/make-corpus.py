#!/usr/bin/env python3
"""Regenerates the seed corpus of the fuzz targets in fuzz/corpus/<target>/.

fuzz_reception: the frames of samples/drive.bin one by one and whole, and short stretches of
what telvix-sim sends (plain, harvester, corrupted CRCs, noise between frames, command replies),
captured from its pseudo-terminal. Each seed starts with the target's escape byte, chosen as a
value that does not occur in the seed, so the rest is received exactly as captured.

fuzz_program_number: typed texts and spin steps from the program entry's documented cases,
encoded the way the target reads them with FuzzedDataProvider.

fuzz_cli_args: command lines of telvix-cli, telvix-sim and the window, arguments separated by
NUL bytes.

Usage: fuzz/make-corpus.py [--sim PATH]   (default: build/fuzz/sim/telvix-sim, built if missing)
"""

import argparse
import hashlib
import os
import pathlib
import select
import shutil
import struct
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"
CAPTURE_TIMEOUT_S = 30

# Commands the simulator answers: start byte, code, three data bytes, 7-bit sum.


def command(code: int, d1: int, d2: int, d3: int) -> bytes:
    body = bytes([0xB6, code, d1, d2, d3])
    return body + bytes([sum(body) & 0x7F])


READ_PROGRAM = command(0x41, 0, 0, 0)
WRITE_PROGRAM_987 = command(0x40, 9, 8, 7)


def write_seeds(target: str, seeds: list[bytes]) -> None:
    folder = CORPUS / target
    if folder.exists():
        shutil.rmtree(folder)
    folder.mkdir(parents=True)
    for seed in dict.fromkeys(seeds):  # drop duplicates, keep order
        name = hashlib.sha1(seed).hexdigest()[:16]
        (folder / name).write_bytes(seed)
    total = sum(len(s) for s in seeds)
    print(f"{target}: {len(list(folder.iterdir()))} seeds, {total} bytes")


# ---- fuzz_reception -------------------------------------------------------------------------


def with_escape(stream: bytes) -> bytes:
    unused = next(b for b in range(256) if b not in stream)
    return bytes([unused]) + stream


def split_frames(capture: bytes) -> list[bytes]:
    """Pieces ending with each frame's CRC (a "Z" and four characters), whatever lies between
    the frames going with the next one."""
    pieces = []
    start = 0
    end_mark = capture.find(b"Z")
    while end_mark >= 0:
        end = min(end_mark + 5, len(capture))
        pieces.append(capture[start:end])
        start = end
        end_mark = capture.find(b"Z", start)
    if start < len(capture):
        pieces.append(capture[start:])
    return pieces


def chunks(pieces: list[bytes], per_chunk: int) -> list[bytes]:
    return [b"".join(pieces[i:i + per_chunk]) for i in range(0, len(pieces), per_chunk)]


def build_simulator(path: pathlib.Path) -> None:
    if path.exists():
        return
    subprocess.run(["cmake", "--preset", "fuzz"], cwd=ROOT, check=True)
    subprocess.run(["cmake", "--build", "--preset", "fuzz", "--target", "telvix-sim"], cwd=ROOT,
                   check=True)


def capture_simulator(simulator: pathlib.Path, arguments: list[str],
                      commands: list[bytes]) -> bytes:
    """Runs telvix-sim until it has sent its frames and returns every byte it sent."""
    process = subprocess.Popen([str(simulator), "--flood", *arguments], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    try:
        device = process.stdout.readline().decode().strip()
        if not device:
            raise RuntimeError(f"telvix-sim {arguments}: {process.stderr.read().decode()}")
        fd = os.open(device, os.O_RDWR | os.O_NOCTTY)
        try:
            # The simulator has made the line raw already; setting it again here could flush
            # what it has sent so far.
            for frame in commands:
                os.write(fd, frame)
            return read_until_closed(fd)
        finally:
            os.close(fd)
    finally:
        process.wait(timeout=CAPTURE_TIMEOUT_S)


def read_until_closed(fd: int) -> bytes:
    received = bytearray()
    deadline = time.monotonic() + CAPTURE_TIMEOUT_S
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.5)
        if not ready:
            continue
        try:
            data = os.read(fd, 4096)
        except OSError:  # EIO: the simulator closed its side
            break
        if not data:
            break
        received += data
    return bytes(received)


def reception_seeds(simulator: pathlib.Path) -> list[bytes]:
    sample = (ROOT / "samples" / "drive.bin").read_bytes()
    streams = [sample, *split_frames(sample)]

    runs = [
        (["--count", "12", "--seed", "1"], []),
        (["--count", "12", "--seed", "2", "--harvester"], []),
        (["--count", "12", "--seed", "3", "--corrupt", "3", "--garbage"], []),
        (["--count", "8", "--seed", "4", "--harvester", "--program", "456"],
         [READ_PROGRAM, WRITE_PROGRAM_987, READ_PROGRAM]),
    ]
    for arguments, commands in runs:
        capture = capture_simulator(simulator, arguments, commands)
        if not capture:
            raise RuntimeError(f"telvix-sim {arguments} sent nothing")
        streams += chunks(split_frames(capture), 3)
    return [with_escape(stream) for stream in streams]


# ---- fuzz_program_number --------------------------------------------------------------------

TYPE, SPIN, LEAVE = 0, 1, 2
UP, DOWN = -1, 1  # the spin control's proposed change for each arrow


def encode_program_operations(operations: list[tuple]) -> bytes:
    """FuzzedDataProvider reads strings from the front and integers from the back."""
    front = bytearray()
    back = bytearray()  # in the order the bytes are consumed, last byte of the input first
    for operation in operations:
        back.append(operation[0])
        if operation[0] == TYPE:
            front += operation[1].encode("latin-1").replace(b"\\", b"\\\\") + b"\\;"
        elif operation[0] == SPIN:
            raw = (operation[1] + 2**31) % 2**32
            back += struct.pack(">I", raw)
    return bytes(front + back[::-1])


def program_number_seeds() -> list[bytes]:
    def typed_then(text: str, *steps: tuple) -> list[tuple]:
        return [(TYPE, text), *steps]

    cases = [
        [],
        typed_then("5", (LEAVE,)),
        typed_then("105", (LEAVE,)),
        typed_then("990", (LEAVE,)),
        typed_then("0", (LEAVE,)),
        typed_then("", (LEAVE,)),
        typed_then("12a", (LEAVE,)),
        typed_then("-12", (LEAVE,)),
        typed_then("-12", (SPIN, UP)),
        typed_then("5", (SPIN, UP)),
        typed_then("5", (SPIN, DOWN)),
        typed_then("0", (SPIN, DOWN), (SPIN, UP)),
        typed_then("119", (SPIN, UP), (SPIN, UP)),
        typed_then("199", (SPIN, UP)),
        typed_then("999", (SPIN, UP)),
        typed_then("211", (SPIN, DOWN)),
        typed_then("121", (SPIN, DOWN)),
        typed_then("111", (SPIN, DOWN)),
        typed_then(" +4294967295", (LEAVE,), (SPIN, 0)),
        typed_then("99999999999", (SPIN, 7), (TYPE, "902"), (LEAVE,)),
    ]
    return [encode_program_operations(case) for case in cases]


# ---- fuzz_cli_args --------------------------------------------------------------------------

# First byte: which program's parser gets the arguments (modulo 3).
CLI, SIM, APP = 0, 1, 2


def cli_args_seeds() -> list[bytes]:
    command_lines = [
        (CLI, []),
        (CLI, ["--help"]),
        (CLI, ["--version"]),
        (CLI, ["decode", "samples/drive.bin"]),
        (CLI, ["decode", "-"]),
        (CLI, ["decode", "--help"]),
        (CLI, ["decode"]),
        (CLI, ["nonsense", "--what"]),
        (SIM, []),
        (SIM, ["--help"]),
        (SIM, ["--version"]),
        (SIM, ["--rate", "10", "--count", "100", "--seed", "7"]),
        (SIM, ["--flood", "--harvester", "--corrupt", "10", "--garbage"]),
        (SIM, ["--rate", "0", "--flood"]),
        (SIM, ["--sleep-after", "2.5", "--program", "987", "--link", "/tmp/telvix"]),
        (SIM, ["--replay", "samples/drive.bin", "--flood"]),
        (SIM, ["--replay", "x", "--count", "1"]),
        (SIM, ["--rate", "nan", "--program", "120"]),
        (SIM, ["--count=-1", "--seed", "18446744073709551616"]),
        (APP, []),
        (APP, ["--help"]),
        (APP, ["--version"]),
        (APP, ["--demo"]),
        (APP, ["--port", "/dev/ttyUSB0", "--port", "ttyS0", "--demo"]),
        (APP, ["--port", "./pty", "--port=../a/b"]),
        (APP, ["--port", ""]),
    ]
    return [bytes([program]) + b"\0".join(a.encode() for a in arguments)
            for program, arguments in command_lines]


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sim", type=pathlib.Path, default=ROOT / "build/fuzz/sim/telvix-sim")
    options = parser.parse_args()
    build_simulator(options.sim)
    write_seeds("fuzz_reception", reception_seeds(options.sim))
    write_seeds("fuzz_program_number", program_number_seeds())
    write_seeds("fuzz_cli_args", cli_args_seeds())
    return 0


if __name__ == "__main__":
    sys.exit(main())
