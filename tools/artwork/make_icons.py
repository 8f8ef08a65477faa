#!/usr/bin/env python3
"""Writes the application icon res/icons/telvix-32.svg and res/icons/telvix-16.svg.

"Tel" over "vix", black bold serif letters on an opaque white square.  At 32 px the letters
are text in the desktop's serif face; at 16 px no face stays legible, so the letters are drawn
on the pixel grid from the glyphs below and written as one path of unit squares, which
stays crisp at 1x and at any whole scale.

Run from anywhere: python3 tools/artwork/make_icons.py
"""

import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT_DIR = ROOT / "res" / "icons"

# Glyphs for 16 px, bottom rows on the baseline; '#' is a black pixel.
GLYPHS_16 = {
    "T": ["######", "#.##.#", "..##..", "..##..", "..##..", ".####."],
    "e": [".##.", "##.#", "####", "##..", ".###"],
    "l": ["###", ".##", ".##", ".##", ".##", "###"],
    "v": ["##.##", "##.##", ".#.#.", ".###.", "..#.."],
    "i": [".##", "...", "###", ".##", ".##", ".##", "###"],
    "x": ["##.##", ".###.", "..#..", ".###.", "##.##"],
}
LINES_16 = (("Tel", 6), ("vix", 14))  # word and its baseline row


def pixels_16():
    grid = [["."] * 16 for _ in range(16)]
    for word, baseline in LINES_16:
        width = sum(len(GLYPHS_16[ch][0]) for ch in word) + len(word) - 1
        x = (16 - width) // 2
        for ch in word:
            rows = GLYPHS_16[ch]
            for dy, row in enumerate(rows):
                for dx, cell in enumerate(row):
                    if cell == "#":
                        grid[baseline - len(rows) + 1 + dy][x + dx] = "#"
            x += len(rows[0]) + 1
    return "\n".join("".join(row) for row in grid)


def header(size, view):
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        f'<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny"'
        f' width="{size}" height="{size}" viewBox="0 0 {view} {view}">\n'
        '<title>Telvix</title>\n'
        f'<rect x="0" y="0" width="{view}" height="{view}" fill="#ffffff"/>\n'
    )


def icon_32():
    text = (
        '<text x="{x}" y="{y}" font-family="serif" font-weight="bold" font-size="15"'
        ' text-anchor="middle" fill="#000000">{word}</text>\n'
    )
    return (
        header(32, 32)
        + text.format(x=16, y=14, word="Tel")
        + text.format(x=16, y=28.5, word="vix")
        + "</svg>\n"
    )


def pixel_path(art):
    """One path of horizontal runs of '#', so the renderer fills whole pixels."""
    rows = [line for line in art.strip("\n").splitlines()]
    runs = []
    for y, row in enumerate(rows):
        x = 0
        while x < len(row):
            if row[x] == "#":
                start = x
                while x < len(row) and row[x] == "#":
                    x += 1
                runs.append(f"M{start},{y} h{x - start} v1 h{start - x} Z")
            else:
                x += 1
    return " ".join(runs)


def icon_16():
    return header(16, 16) + f'<path fill="#000000" d="{pixel_path(pixels_16())}"/>\n</svg>\n'


def main():
    OUT_DIR.mkdir(parents=True, exist_ok=True)
    (OUT_DIR / "telvix-32.svg").write_text(icon_32())
    (OUT_DIR / "telvix-16.svg").write_text(icon_16())
    print(f"wrote 2 icons to {OUT_DIR.relative_to(ROOT)}")


if __name__ == "__main__":
    main()
