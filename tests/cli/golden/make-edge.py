#!/usr/bin/env python3
"""Writes edge.bin: a capture that reaches the corners of reception and decoding.

Rejected frames, replies with and without the Read Program code, a harvest group going active,
malformed and short values, bytes of 0x80 and above, quotes, commas and line breaks inside
values, a NUL inside a frame, every unit letter and every event code that lights an LED.
Run from anywhere: python3 tests/cli/golden/make-edge.py
"""

import pathlib
import runpy


def _sample_script():
    """The names scripts/make-sample.py defines, whose frames use the same CRC."""
    path = pathlib.Path(__file__).resolve().parents[3] / "scripts" / "make-sample.py"
    return runpy.run_path(str(path), run_name="make_sample")


crc16_xmodem = _sample_script()["crc16_xmodem"]


def frame(text: bytes) -> bytes:
    return text + b"Z" + f"{crc16_xmodem(text):04X}".encode("ascii")


def bad_crc(text: bytes) -> bytes:
    good = frame(text)
    return good[:-1] + (b"0" if good[-1:] != b"0" else b"1")


def main() -> None:
    chunks = [
        b"\x00\xff\x80noise",
        frame(b"S190000 P3FFF0FC0 H0850 J045 I-012 G045.5 U012.5 A001234.56 C0123456.789 "
              b"E0001234.5 K01234.5 L00000.0 M99999.9 N12345.6 O00001.0 "),
        # Malformed: short, long, wrong point, wrong sign, letters, latin-1, comma, quote.
        frame(b"S190000 H850 J04A I0123 K01234.56 R04,.5 V\xe912.5 A\"01234.56 C0123456,789 "
              b"E00012345.  G045.5"),
        bad_crc(b"S000000 J001 "),
        bad_crc(b"S000000 J002 "),
        b"\xb6\x41\x01\x01\x07\x00",
        b"\xb6\x40\x01\x01\x07\x7f",
        b"\xb6\x41\x0b\x00\xff\x12",
        # Harvest: lamps, the first figure activates the group, the rest show.
        frame(b"S090000 WA03 WB000012.50 WC000004.25 WD12.34 WE000100.00 WF014.5 "),
        frame(b"S090000 WA02 WB000013.50 WCx00004.25 WD1234 WE000101.00 WF014.5 WG123 W "),
        # Events and ignition off: pulses, asleep, the twenty lamps cleared.
        frame(b"S090001 P3FFF0FC0 J000 "),
        frame(b"S090002 "),
        frame(b"S090003 "),
        frame(b"S090004 "),
        frame(b"S000007 J000 "),
        frame(b"S000000 P00003000 "),
        # Line breaks, a NUL and high bytes inside values and text.
        frame(b"S000000 J0\r5 I+\n12 H\x0012 N\xff\xfe\xfd\xfc\xfb\xfa\xf9 "),
        frame(b"S000000 T12 Q1 h0850 J045Z1234"),
        frame(b"SZ6A96"),
        b"S" + b"0" * 300,
        frame(b"S000000 J123 "),
    ]
    out = pathlib.Path(__file__).with_name("edge.bin")
    out.write_bytes(b"".join(chunks))


if __name__ == "__main__":
    main()
