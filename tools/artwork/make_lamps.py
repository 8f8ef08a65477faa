#!/usr/bin/env python3
"""Writes the dashboard lamp images res/lamps/<Name>_on.svg and <Name>_off.svg.

Every lamp is one symbol drawn on one shared 40 x 40 tile.  The symbol is described once,
with colour placeholders, so the unlit image is exactly the lit symbol painted grey:
    {c}  the lamp's own colour
    {a}  an accent colour (only the yellow dots of the second harvest lamp)
    {t}  the tile colour, for details knocked out of a filled shape
A lamp may also name a cut-out: a region removed from the tile and the symbol alike, so the
window behind shows through (the belts of the seat-belt lamps).

Only what QSvgRenderer renders (SVG Tiny 1.2) is used: paths, basic shapes, groups and
presentation attributes.  Cut-outs are even-odd subpaths because QtSvg has no masks.

Run from anywhere: python3 tools/artwork/make_lamps.py
The names are checked against kLampTable in core/display/IndicatorTable.h.
"""

import math
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT_DIR = ROOT / "res" / "lamps"
TABLE_HEADER = ROOT / "core" / "display" / "IndicatorTable.h"

SIZE = 40
TILE = "#383431"  # RGB(56, 52, 49)
BORDER = "#312c29"  # RGB(49, 44, 41)
CORNER = 4.0

ORANGE = "#e88833"  # RGB(232, 136, 51)
RED = "#da251d"  # RGB(218, 37, 29)
LAMP_GREEN = "#08843d"  # RGB(8, 132, 61)
HARVEST_GREEN = "#2ea35a"  # RGB(46, 163, 90)
BLUE = "#0885c4"  # RGB(8, 133, 196)
YELLOW = "#f5c816"
# On a dark window the program draws unlit symbols lighter by replacing this exact value
# (app/IndicatorImages.cpp): change both together.
GREY = "#72706f"  # RGB(114, 112, 111)

C, A, T = "{c}", "{a}", "{t}"


# ---------------------------------------------------------------------------------------------
# Geometry helpers.  Angles are in degrees on screen: 0 points right, 90 points down.


def num(v):
    text = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if text == "-0" else text


def pt(x, y):
    return f"{num(x)},{num(y)}"


def polar(cx, cy, r, deg, ry=None):
    rad = math.radians(deg)
    return cx + r * math.cos(rad), cy + (r if ry is None else ry) * math.sin(rad)


def arc(cx, cy, r, start, end):
    """Open circular arc from angle start to angle end (clockwise when end > start)."""
    x0, y0 = polar(cx, cy, r, start)
    x1, y1 = polar(cx, cy, r, end)
    large = 1 if abs(end - start) > 180 else 0
    sweep = 1 if end > start else 0
    return f"M{pt(x0, y0)} A{num(r)},{num(r)} 0 {large} {sweep} {pt(x1, y1)}"


def circle_path(cx, cy, r):
    return f"M{pt(cx - r, cy)} A{num(r)},{num(r)} 0 1 0 {pt(cx + r, cy)} A{num(r)},{num(r)} 0 1 0 {pt(cx - r, cy)} Z"


def polygon_path(points):
    return "M" + " L".join(pt(x, y) for x, y in points) + " Z"


def rounded_rect_path(x, y, w, h, r):
    return (
        f"M{pt(x + r, y)} H{num(x + w - r)} A{num(r)},{num(r)} 0 0 1 {pt(x + w, y + r)}"
        f" V{num(y + h - r)} A{num(r)},{num(r)} 0 0 1 {pt(x + w - r, y + h)}"
        f" H{num(x + r)} A{num(r)},{num(r)} 0 0 1 {pt(x, y + h - r)}"
        f" V{num(y + r)} A{num(r)},{num(r)} 0 0 1 {pt(x + r, y)} Z"
    )


def clip_convex(subject, clip):
    """Sutherland-Hodgman: the part of polygon subject inside convex polygon clip."""

    def inside(p, a, b):
        return (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]) >= 0

    def cross_point(p, q, a, b):
        dx, dy = q[0] - p[0], q[1] - p[1]
        ex, ey = b[0] - a[0], b[1] - a[1]
        t = ((a[0] - p[0]) * ey - (a[1] - p[1]) * ex) / (dx * ey - dy * ex)
        return p[0] + t * dx, p[1] + t * dy

    orientation = sum(
        (clip[i][0] * clip[(i + 1) % len(clip)][1] - clip[(i + 1) % len(clip)][0] * clip[i][1])
        for i in range(len(clip))
    )
    if orientation < 0:
        clip = list(reversed(clip))
    result = list(subject)
    for i in range(len(clip)):
        a, b = clip[i], clip[(i + 1) % len(clip)]
        points, result = result, []
        for j in range(len(points)):
            p, q = points[j], points[(j + 1) % len(points)]
            if inside(q, a, b):
                if not inside(p, a, b):
                    result.append(cross_point(p, q, a, b))
                result.append(q)
            elif inside(p, a, b):
                result.append(cross_point(p, q, a, b))
    return result


def toward(v, o, share):
    return v[0] + (o[0] - v[0]) * share, v[1] + (o[1] - v[1]) * share


def round_corners(points, radius, steps=4):
    """The polygon with every corner replaced by a curve; a convex polygon stays convex."""
    result = []
    for i, v in enumerate(points):
        p, n = points[i - 1], points[(i + 1) % len(points)]
        a = toward(v, p, min(radius / math.dist(v, p), 0.5))
        b = toward(v, n, min(radius / math.dist(v, n), 0.5))
        for k in range(steps + 1):
            t = k / steps
            result.append(
                (
                    (1 - t) ** 2 * a[0] + 2 * t * (1 - t) * v[0] + t * t * b[0],
                    (1 - t) ** 2 * a[1] + 2 * t * (1 - t) * v[1] + t * t * b[1],
                )
            )
    return result


def band(p, q, width):
    """A straight band of the given width from point p to point q, as a polygon."""
    dx, dy = q[0] - p[0], q[1] - p[1]
    length = math.hypot(dx, dy)
    nx, ny = -dy / length * width / 2, dx / length * width / 2
    return [(p[0] + nx, p[1] + ny), (q[0] + nx, q[1] + ny), (q[0] - nx, q[1] - ny), (p[0] - nx, p[1] - ny)]


def wave(x0, x1, y, amplitude, period):
    """A horizontal wavy line from x0 to x1 (whole half-periods)."""
    half = period / 2
    steps = max(1, round((x1 - x0) / half))
    half = (x1 - x0) / steps
    d = f"M{pt(x0, y)} q{num(half / 2)},{num(-amplitude * 2)} {num(half)},0"
    for _ in range(steps - 1):
        d += f" t{num(half)},0"
    return d


# ---------------------------------------------------------------------------------------------
# SVG pieces.  All take and return fragments still holding the colour placeholders.


def stroke(d, width=2.2, colour=C, cap="round", join="round", extra=""):
    return (
        f'<path fill="none" stroke="{colour}" stroke-width="{num(width)}" stroke-linecap="{cap}"'
        f' stroke-linejoin="{join}"{extra} d="{d}"/>'
    )


def fill(d, colour=C, evenodd=False):
    rule = ' fill-rule="evenodd"' if evenodd else ""
    return f'<path fill="{colour}"{rule} d="{d}"/>'


def dot(cx, cy, r, colour=C):
    return f'<circle cx="{num(cx)}" cy="{num(cy)}" r="{num(r)}" fill="{colour}"/>'


def exclamation(cx, top, bottom, width=2.6, colour=C):
    """An exclamation mark: a bar from top to bottom and a dot below it."""
    bar = stroke(f"M{pt(cx, top)} V{num(bottom)}", width, colour)
    gap = width * 0.9
    return bar + dot(cx, bottom + gap + width / 2, width * 0.62, colour)


# A small stroke alphabet for the lettered lamps: every glyph fills the box x, y, w, h with
# its stroke's centre line; the stroke width adds the weight.


def glyph(ch, x, y, w, h):
    r, b = x + w, y + h
    if ch == "A":
        return f"M{pt(x, b)} L{pt(x + w / 2, y)} L{pt(r, b)} M{pt(x + w * 0.2, y + h * 0.64)} H{num(r - w * 0.2)}"
    if ch == "B":
        top, bottom = h * 0.47, h * 0.53
        return (
            f"M{pt(x, y)} V{num(b)} H{num(r - w * 0.45)}"
            f" A{num(w * 0.45)},{num(bottom / 2)} 0 0 0 {pt(r - w * 0.45, y + top)} H{num(x)}"
            f" M{pt(x, y)} H{num(r - w * 0.5)} A{num(w * 0.42)},{num(top / 2)} 0 0 1 {pt(r - w * 0.5, y + top)}"
        )
    if ch == "C":
        return arc_ellipse(x + w / 2, y + h / 2, w / 2, h / 2, -50, -310)
    if ch == "E":
        return f"M{pt(r, y)} H{num(x)} V{num(b)} H{num(r)} M{pt(x, y + h / 2)} H{num(r - w * 0.15)}"
    if ch == "O":
        return arc_ellipse(x + w / 2, y + h / 2, w / 2, h / 2, 0, 359.9) + " Z"
    if ch == "P":
        bowl = h * 0.55
        return (
            f"M{pt(x, b)} V{num(y)} H{num(r - w * 0.42)}"
            f" A{num(w * 0.42)},{num(bowl / 2)} 0 0 1 {pt(r - w * 0.42, y + bowl)} H{num(x)}"
        )
    if ch == "S":
        ry = h / 4
        top = arc_ellipse(x + w / 2, y + ry, w / 2, ry, -25, -270)
        bottom = arc_ellipse(x + w / 2, y + 3 * ry, w / 2, ry, -90, 155)
        return top + " " + bottom.replace("M", "L", 1)
    if ch == "T":
        return f"M{pt(x, y)} H{num(r)} M{pt(x + w / 2, y)} V{num(b)}"
    if ch == "1":
        return f"M{pt(x + w * 0.1, y + h * 0.25)} L{pt(x + w * 0.65, y)} V{num(b)}"
    if ch == "2":
        start = arc_ellipse(x + w / 2, y + h * 0.28, w / 2, h * 0.28, 190, 380)
        return start + f" L{pt(x, b)} H{num(r)}"
    raise ValueError(ch)


def arc_ellipse(cx, cy, rx, ry, start, end):
    x0, y0 = polar(cx, cy, rx, start, ry)
    x1, y1 = polar(cx, cy, rx, end, ry)
    large = 1 if abs(end - start) > 180 else 0
    sweep = 1 if end > start else 0
    return f"M{pt(x0, y0)} A{num(rx)},{num(ry)} 0 {large} {sweep} {pt(x1, y1)}"


def word(text, x, y, w, h, pitch, width):
    d = " ".join(glyph(ch, x + i * pitch, y, w, h) for i, ch in enumerate(text))
    return stroke(d, width, cap="butt", join="miter")


# ---------------------------------------------------------------------------------------------
# The symbols.


def side_arcs(r, half_span, width, cap="round", extra=""):
    """Two arcs to the left and right of the centre, as on the brake lamps."""
    left = arc(20, 20, r, 180 - half_span, 180 + half_span)
    right = arc(20, 20, r, -half_span, half_span)
    return stroke(left + " " + right, width, cap=cap, extra=extra)


def abs_lamp():
    ring = f'<circle cx="20" cy="20" r="10" fill="none" stroke="{C}" stroke-width="2"/>'
    return ring + side_arcs(15, 40, 2.2) + word("ABS", 13.2, 16.5, 3.6, 7, 5.1, 1.5)


def check_engine():
    body = (
        "M9.5,16 H13 V13 H26 L28,16 H30 V13.5 H33.5 V26.5 H30 V24 H28 L25,28.5 H15 L13,25.5 H9.5 Z"
        " M6,16.5 V25 M6,20.75 H9.5 M16,9.5 H23 M19.5,9.5 V13"
    )
    return stroke(body, 2.2)


# A seated person facing left, shared by the airbag and the seat-belt lamps.  The torso is
# convex so the belt can be clipped to it exactly.
TORSO = round_corners([(17.6, 13.4), (26.4, 12.6), (26.4, 27.2), (17.0, 27.2)], 3.0)


def belt_polygon(dx):
    torso = [(x + dx, y) for x, y in TORSO]
    return clip_convex(band((26.8 + dx, 12.0), (15.0 + dx, 24.0), 2.8), torso)


def person(dx, belt_hole):
    torso = [(x + dx, y) for x, y in TORSO]
    torso_d = polygon_path(torso)
    if belt_hole:
        torso_d += " " + polygon_path(belt_polygon(dx))
    head = dot(22.6 + dx, 8.2, 3.7)
    legs = stroke(f"M{pt(23 + dx, 25.4)} H{num(12.2 + dx)} V{num(33.4)} H{num(8.8 + dx)}", 4.4)
    return head + fill(torso_d, evenodd=True) + legs


def airbag():
    dx = 4
    belt = fill(polygon_path(belt_polygon(dx)), T)
    bag = dot(10.2, 13.0, 6.2)
    return person(dx, belt_hole=False) + belt + bag


def seat_belt(numeral, belt_dx, numeral_x):
    digit = stroke(glyph(numeral, numeral_x, 4.5, 4.6, 8.5), 1.9)
    return person(belt_dx, belt_hole=True) + digit


def battery():
    return (
        stroke(rounded_rect_path(7, 14, 26, 18, 1.5), 2.2)
        + fill(polygon_path([(10.5, 10), (16, 10), (16, 13.2), (10.5, 13.2)]))
        + fill(polygon_path([(24, 10), (29.5, 10), (29.5, 13.2), (24, 13.2)]))
        + stroke("M10.8,22.5 H16.2 M23.8,22.5 H29.2 M26.5,19.8 V25.2", 2.2)
    )


def oil_pressure():
    can = "M12,18.5 H21 L24,21 L33.5,15.5 L26,26.5 H12 Z M15,18.5 V15.5 H19 V18.5"
    handle = "M12,20 L7,17.5 L7.5,22 L12,24.5"
    drop = "M33,20 C33,20 35.2,23.3 35.2,24.6 A2.2,2.2 0 0 1 30.8,24.6 C30.8,23.3 33,20 33,20 Z"
    return stroke(can, 2.0) + stroke(handle, 1.8) + fill(drop)


def warning():
    return stroke("M20,7 L34.5,32 H5.5 Z", 2.4) + exclamation(20, 14.5, 23.5, 2.6)


def fuel_reserve():
    body = rounded_rect_path(9, 9, 13, 22, 1.2)
    window = rounded_rect_path(11.5, 11.5, 8, 6, 0.6)
    hose = "M22,14 H25 L28,17.5 V28 A1.75,1.75 0 0 0 31.5,28 V15 L29.5,11.5"
    return (
        fill(body + " " + window, evenodd=True)
        + stroke("M6.5,32.5 H24.5", 2.2)
        + stroke(hose, 1.9)
        + stroke("M29.5,11.5 L28.2,9.8", 2.6)
    )


def coolant_temperature():
    thermometer = stroke("M20,6.5 V24", 2.6) + dot(20, 26.5, 3.6)
    scale = stroke("M22.2,9.5 H26 M22.2,13.5 H26 M22.2,17.5 H26", 1.6)
    waves = stroke(
        " ".join(
            [wave(5, 15, 27.5, 1.3, 6), wave(25, 35, 27.5, 1.3, 6), wave(5, 35, 33.5, 1.3, 6)]
        ),
        1.9,
    )
    return thermometer + scale + waves


def brake_system():
    ring = f'<circle cx="20" cy="20" r="9.5" fill="none" stroke="{C}" stroke-width="2.2"/>'
    return ring + side_arcs(14.5, 40, 2.2) + exclamation(20, 14.5, 21.5, 2.6)


def bulb_failure():
    cx, cy = 20, 15.5
    glass = (
        "M16.5,23.5 C16.5,21 13,19.5 13,15.5 A7,7 0 1 1 27,15.5 C27,19.5 23.5,21 23.5,23.5 Z"
    )
    base = "M16.8,26.3 H23.2 M17.5,29 H22.5 M18.8,31.6 H21.2"
    rays = " ".join(
        f"M{pt(*polar(cx, cy, 9.8, a))} L{pt(*polar(cx, cy, 13.2, a))}"
        for a in (-70, -35, 0, 35, -110, -145, 180, 145)
    )
    return (
        stroke(glass, 2.0)
        + stroke(base, 1.9)
        + stroke(rays, 1.8)
        + exclamation(cx, 11.2, 16.4, 2.2)
    )


def tyre_pressure():
    tyre = "M12.5,8.5 C7.5,13.5 7.5,22 10.5,27 V29.5 H29.5 V27 C32.5,22 32.5,13.5 27.5,8.5"
    tread = "M13,29.5 V33 M17.7,29.5 V33 M22.3,29.5 V33 M27,29.5 V33"
    return stroke(tyre, 2.4) + stroke(tread, 2.0) + exclamation(20, 12.5, 20.5, 2.6)


def brake_pads():
    ring = f'<circle cx="20" cy="20" r="8.5" fill="none" stroke="{C}" stroke-width="2.6"/>'
    dashes = ' stroke-dasharray="2.4,2"'
    return ring + side_arcs(14, 42, 2.4, cap="butt", extra=dashes)


def stop():
    return word("STOP", 4.8, 14.5, 5.2, 11, 8.1, 2.4)


def stability():
    cx, cy, r = 20, 21, 13
    start, end = -62, 222
    circle = stroke(arc(cx, cy, r, start, end), 2.2)
    tip = polar(cx, cy, r, end + 14)
    tangent = math.radians(end + 14 + 90)
    ux, uy = math.cos(tangent), math.sin(tangent)
    back = (tip[0] - ux * 5.2, tip[1] - uy * 5.2)
    nx, ny = -uy, ux
    head = fill(
        polygon_path(
            [tip, (back[0] + nx * 3.2, back[1] + ny * 3.2), (back[0] - nx * 3.2, back[1] - ny * 3.2)]
        )
    )
    triangle = stroke("M20,12.5 L28,27 H12 Z", 2.0)
    return circle + head + triangle + exclamation(20, 17.5, 22.2, 2.0)


def glow_plugs():
    """A prolate trochoid: the pen runs back on itself at the top, closing one loop per turn."""
    loops, pitch, sway, height, cy = 3, 7.6, 3.3, 6.2, 20.5
    turns = loops * 2 * math.pi
    first = 20 - pitch * loops / 2
    points = []
    for i in range(241):
        t = math.pi + turns * i / 240
        x = first + pitch * (t - math.pi) / (2 * math.pi) - sway * math.sin(t)
        points.append((x, cy - height * math.cos(t)))
    coil = "M" + " L".join(pt(x, y) for x, y in points)
    leads = f"M{pt(4.5, points[0][1])} H{num(points[0][0])} M{pt(*points[-1])} H35.5"
    return stroke(coil + " " + leads, 1.4)


def particle_filter():
    outline = stroke("M10,11 H30 V29 H10 Z", 2.2)
    bricks = "M10,17 H30 M10,23 H30 M15,11 V17 M25,11 V17 M20,17 V23 M15,23 V29 M25,23 V29"
    pipes = stroke("M4,20 H10 M30,20 H36", 3.2, cap="butt")
    return outline + stroke(bricks, 1.4) + pipes


def epc():
    return word("EPC", 6.2, 13.5, 6.4, 13, 10.3, 2.4)


def side_lights():
    left = "M17.5,12 A7,8 0 0 0 17.5,28 Z"
    right = "M22.5,12 A7,8 0 0 1 22.5,28 Z"
    rays = "M8.5,13 L4.5,11 M8,20 H3.5 M8.5,27 L4.5,29 M31.5,13 L35.5,11 M32,20 H36.5 M31.5,27 L35.5,29"
    return stroke(left + " " + right, 2.2) + stroke(rays, 2.0)


def headlamp(beams):
    lamp = "M22,11 C27.5,11 33.5,13 33.5,20 C33.5,27 27.5,29 22,29 Z"
    return stroke(lamp, 2.2) + stroke(beams, 2.2)


def low_beam():
    return headlamp(" ".join(f"M18,{num(y)} L7,{num(y + 4)}" for y in (12, 17.5, 23, 28.5)))


def high_beam():
    return headlamp(" ".join(f"M18,{num(y)} H6" for y in (12.5, 17.5, 22.5, 27.5)))


def heating():
    def squiggle(x):
        return (
            f"M{pt(x, 28)} C{pt(x - 3.2, 25.5)} {pt(x - 3.2, 23)} {pt(x, 20.5)}"
            f" S{pt(x + 3.2, 15.5)} {pt(x, 13)} S{pt(x - 3.2, 8)} {pt(x, 6.5)}"
        )

    return stroke(" ".join(squiggle(x) for x in (13, 20, 27)), 2.1) + stroke("M7,31.5 H33", 2.6)


def harvest_lamp1():
    cx, cy = 20, 15
    teeth, outer, inner, hole = 8, 10, 7.3, 3.6
    points = []
    for i in range(teeth):
        a = i * 360 / teeth
        for offset, r in ((-14, inner), (-8, outer), (8, outer), (14, inner)):
            points.append(polar(cx, cy, r, a + offset))
    gear = polygon_path(points) + " " + circle_path(cx, cy, hole)
    return fill(gear, evenodd=True) + stroke("M6,27 Q20,37 34,27", 3.0)


def harvest_lamp2():
    roof = stroke("M6,18 L20,8 L34,18", 3.2)
    dots = "".join(
        dot(12 + col * 5.33, 20.5 + row * 4.6, 1.55, A) for row in range(3) for col in range(4)
    )
    return roof + dots


# name -> (lit colour, symbol, cut-out path removed from tile and symbol)
LAMPS = {
    "Abs": (ORANGE, abs_lamp(), ""),
    "CheckEngine": (ORANGE, check_engine(), ""),
    "Airbag": (RED, airbag(), ""),
    "Battery": (RED, battery(), ""),
    "OilPressure": (RED, oil_pressure(), ""),
    "Warning": (ORANGE, warning(), ""),
    "FuelReserve": (ORANGE, fuel_reserve(), ""),
    "CoolantTemperature": (RED, coolant_temperature(), ""),
    "BrakeSystem": (RED, brake_system(), ""),
    "BulbFailure": (ORANGE, bulb_failure(), ""),
    "TyrePressure": (ORANGE, tyre_pressure(), ""),
    "BrakePads": (ORANGE, brake_pads(), ""),
    "Stop": (RED, stop(), ""),
    "Stability": (ORANGE, stability(), ""),
    "GlowPlugs": (ORANGE, glow_plugs(), ""),
    "ParticleFilter": (ORANGE, particle_filter(), ""),
    "Epc": (ORANGE, epc(), ""),
    "SeatBelt1": (RED, seat_belt("1", 2.0, 6.0), polygon_path(belt_polygon(2.0))),
    "SeatBelt2": (RED, seat_belt("2", -1.0, 29.5), polygon_path(belt_polygon(-1.0))),
    "SideLights": (LAMP_GREEN, side_lights(), ""),
    "LowBeam": (LAMP_GREEN, low_beam(), ""),
    "HighBeam": (BLUE, high_beam(), ""),
    "Heating": (ORANGE, heating(), ""),
    "HarvestLamp1": (HARVEST_GREEN, harvest_lamp1(), ""),
    "HarvestLamp2": (HARVEST_GREEN, harvest_lamp2(), ""),
}


def tile(cut_out):
    outer = rounded_rect_path(0, 0, SIZE, SIZE, CORNER)
    inner = rounded_rect_path(1, 1, SIZE - 2, SIZE - 2, CORNER - 1)
    face = inner + (" " + cut_out if cut_out else "")
    return fill(outer + " " + inner, BORDER, evenodd=True) + fill(face, TILE, evenodd=True)


def document(name, state, body):
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        f'<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny"'
        f' width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}">\n'
        f"<title>{name} lamp, {state}</title>\n"
        f"{body}\n"
        "</svg>\n"
    )


def render(name, lit):
    colour, symbol, cut_out = LAMPS[name]
    paint = {"c": colour, "a": YELLOW, "t": TILE} if lit else {"c": GREY, "a": GREY, "t": TILE}
    body = tile(cut_out) + "\n" + symbol.format(**paint).replace("><", ">\n<")
    return document(name, "lit" if lit else "unlit", body)


def table_names():
    text = TABLE_HEADER.read_text()
    table = re.search(r"kLampTable\{\{(.*?)\}\};", text, re.S)
    if not table:
        sys.exit(f"kLampTable not found in {TABLE_HEADER}")
    return re.findall(r'\{"(\w+)",\s*\d+\}', table.group(1))


def main():
    names = table_names()
    if names != list(LAMPS):
        sys.exit(f"lamp names differ from kLampTable: {sorted(set(names) ^ set(LAMPS))}")
    OUT_DIR.mkdir(parents=True, exist_ok=True)
    for name in names:
        for lit, suffix in ((True, "on"), (False, "off")):
            (OUT_DIR / f"{name}_{suffix}.svg").write_text(render(name, lit))
    print(f"wrote {2 * len(names)} lamp images to {OUT_DIR.relative_to(ROOT)}")


if __name__ == "__main__":
    main()
