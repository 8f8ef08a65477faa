#!/usr/bin/env python3
"""Writes samples/drive.bin: a short drive as the module reports it over the serial line.

Telemetry frames are "S" + fields (each followed by a blank) + "Z" + the CRC-16/XMODEM of every
byte before the "Z" as four upper-case hex digits. The capture also holds one frame with a
damaged byte, a reply to Read Program and some line noise between frames, as a real capture
does. Run from anywhere: python3 scripts/make-sample.py
"""

import pathlib

# Status byte 0
IGNITION, FACTORY_ALARM, CLOSED_BY_REMOTE, KEY_INSERTED = 0x01, 0x02, 0x04, 0x08
# Status byte 1
DRIVER_DOOR, OTHER_DOORS, TRUNK, ENGINE_COVER = 0x01, 0x02, 0x04, 0x08
HAND_BRAKE, FOOT_BRAKE, ENGINE_WORKING = 0x10, 0x20, 0x40
# Event codes (status byte 2)
NO_EVENT, REMOTE_LOCK, REMOTE_UNLOCK, MODULE_ASLEEP = 0, 1, 2, 7

# Lamp bytes 0..3, as one 32-bit word written high byte (lamp byte 0) first
ALL_WARNINGS_AT_BULB_CHECK = 0x3FFF0FC0
SEAT_BELTS = 0x000000C0
SIDE_LIGHTS_LOW_BEAM = 0x00003000
FUEL_RESERVE = 0x00400000


def crc16_xmodem(data: bytes) -> int:
    crc = 0
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else (crc << 1)
            crc &= 0xFFFF
    return crc


def frame(byte0: int, byte1: int, event: int, *fields: str) -> bytes:
    text = f"S{byte0:02X}{byte1:02X}{event:02X} " + "".join(f + " " for f in fields)
    body = text.encode("latin-1")
    return body + b"Z" + f"{crc16_xmodem(body):04X}".encode("ascii") + b"\r\n"


def lamps(word: int) -> str:
    return f"P{word:08X}"


def main() -> None:
    parked = CLOSED_BY_REMOTE
    key = KEY_INSERTED
    on = KEY_INSERTED | IGNITION
    running = ENGINE_WORKING
    chunks = [
        b"\x00\xff\r\n",  # line noise while the port opens
        frame(parked, HAND_BRAKE, NO_EVENT, lamps(0)),
        frame(0, HAND_BRAKE, REMOTE_UNLOCK),
        frame(0, HAND_BRAKE | DRIVER_DOOR, NO_EVENT),
        frame(key, HAND_BRAKE, NO_EVENT),
        # Ignition: the bulb check lights every warning lamp for a moment.
        frame(on, HAND_BRAKE, NO_EVENT, lamps(ALL_WARNINGS_AT_BULB_CHECK),
              "A001234.56", "C0123456.789", "G045.5", "U012.5", "I+012"),
        frame(on, HAND_BRAKE | running, NO_EVENT, lamps(SEAT_BELTS), "H0850", "J000"),
        frame(on, HAND_BRAKE | running, NO_EVENT, lamps(SIDE_LIGHTS_LOW_BEAM), "H0800",
              "J000", "E0000000.0"),
        frame(on, running, NO_EVENT, "H1450", "J012", "E0000000.1", "K01234.5", "L01830.0"),
        frame(on, running, NO_EVENT, "H1900", "J035", "E0000000.2", "I+021"),
        b"garbage \x80\xfe between frames\r\n",
        frame(on, running, NO_EVENT, "H2200", "J050", "E0000000.3", "M00950.5", "N00000.0",
              "O00000.0"),
        # A sensor glitch: the letter O instead of a zero is shown as malformed.
        frame(on, running, NO_EVENT, "H2400", "J07O", "I+045"),
        frame(on, running | FOOT_BRAKE, NO_EVENT, "H1800", "J072", "I+089"),
    ]
    # A frame damaged on the line: one body byte changed after the CRC was computed.
    damaged = bytearray(frame(on, running, NO_EVENT, "H1750", "J068"))
    damaged[damaged.index(b"J068") + 3] = ord("9")
    chunks += [
        bytes(damaged),
        frame(on, running, NO_EVENT, "H1700", "J066", "R062.0", "V018.5",
              "F0000001.4", "B001234.61", "D0123463.100"),
        # The operator pressed Read Program; the module answers with program 117.
        bytes([0xB6, 0x41, 0x01, 0x01, 0x07, 0x00]),
        frame(on, running, NO_EVENT, "H1650", "J061", "R061.8", "V018.4",
              lamps(SIDE_LIGHTS_LOW_BEAM | FUEL_RESERVE)),
        # Into the field: harvester figures and the first harvester lamp.
        frame(on, running, NO_EVENT, "H1200", "J008", "WB000123.45", "WC000045.67", "WD12.34",
              "WA01"),
        frame(on, running, NO_EVENT, "H1250", "J009", "WB000123.46", "WC000045.69",
              "WD12.35", "WE000001.50", "WF014.5", "WA01"),
        frame(on, running | FOOT_BRAKE, NO_EVENT, "H0900", "J000", "WA00"),
        frame(on, HAND_BRAKE | running, NO_EVENT, "H0800", "J000"),
        frame(on, HAND_BRAKE, NO_EVENT, "H0000", "J000"),
        # Ignition off: the warning lamps go dark, the lights stay as reported.
        frame(key, HAND_BRAKE, NO_EVENT, "I+085"),
        frame(0, HAND_BRAKE | DRIVER_DOOR, NO_EVENT, lamps(0)),
        frame(0, HAND_BRAKE, NO_EVENT),
        frame(CLOSED_BY_REMOTE, HAND_BRAKE, REMOTE_LOCK),
        frame(CLOSED_BY_REMOTE, HAND_BRAKE, MODULE_ASLEEP),
    ]
    path = pathlib.Path(__file__).resolve().parent.parent / "samples" / "drive.bin"
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(b"".join(chunks))
    print(f"wrote {path} ({path.stat().st_size} bytes)")


if __name__ == "__main__":
    main()
