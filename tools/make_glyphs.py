#!/usr/bin/env python3
"""Draws the four speed-button glyphs as XPM files in resources/glyphs/.

Each glyph is described by shapes in a 16 x 16 unit square and sampled at the
pixel centres, once at 16 x 16 and once at 32 x 32 for screens with twice the
pixel density: no anti-aliasing, so both stay crisp. The background is magenta;
the window treats the colour of the lower-left pixel as transparent."""
import math
import os

MAGENTA = "#FF00FF"


def in_triangle(x, y, a, b, c):
    def side(p, q, r):
        return (r[0] - q[0]) * (p[1] - q[1]) - (r[1] - q[1]) * (p[0] - q[0])
    d1, d2, d3 = side((x, y), a, b), side((x, y), b, c), side((x, y), c, a)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def near_segment(x, y, a, b, half_width):
    ax, ay = a
    bx, by = b
    t = ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) ** 2 + (by - ay) ** 2)
    t = max(0.0, min(1.0, t))
    px, py = ax + t * (bx - ax), ay + t * (by - ay)
    return math.hypot(x - px, y - py) <= half_width


def arrow_right(x, y):
    shaft = 2.5 <= x < 9 and 6 <= y < 10
    head = in_triangle(x, y, (8, 2.5), (8, 13.5), (13.5, 8))
    return shaft or head


def check_mark(x, y):
    return near_segment(x, y, (2.5, 8), (6, 11.5), 1.3) or \
        near_segment(x, y, (6, 11.5), (13.5, 3.5), 1.3)


def curving_back(x, y):
    # A U-turn: a bar along the top, a half ring on the right, and a bar along
    # the bottom that ends in a head pointing to the lower left.
    cx, cy = 9.0, 7.0
    r = math.hypot(x - cx, y - cy)
    ring = x >= cx and 2.6 <= r <= 5.0
    top = 4 <= x < cx and 2 <= y < 4.4
    bottom = 6 <= x < cx and 9.6 <= y < 12
    head = in_triangle(x, y, (6.5, 7), (6.5, 14.6), (1.2, 10.8))
    return ring or top or bottom or head


GLYPHS = {
    "arrow_right": (arrow_right, "#800080"),   # purple
    "check": (check_mark, "#008000"),          # green
    "clear": (curving_back, "#000080"),        # dark blue
}


def xpm(name, shape, colour, size):
    scale = 16.0 / size
    rows = []
    for j in range(size):
        row = ""
        for i in range(size):
            x, y = (i + 0.5) * scale, (j + 0.5) * scale
            row += "X" if shape(x, y) else "."
        rows.append(row)
    lines = [f"/* XPM */", f"static const char *{name}[] = {{",
             f'"{size} {size} 2 1",', f'". c {MAGENTA}",', f'"X c {colour}",']
    lines += [f'"{r}",' for r in rows[:-1]] + [f'"{rows[-1]}"', "};"]
    return "\n".join(lines) + "\n"


def main():
    out = os.path.join(os.path.dirname(__file__), "..", "resources", "glyphs")
    os.makedirs(out, exist_ok=True)
    for name, (shape, colour) in GLYPHS.items():
        for size, suffix in ((16, ""), (32, "@2x")):
            with open(os.path.join(out, f"{name}{suffix}.xpm"), "w") as f:
                f.write(xpm(name.replace("@", "_"), shape, colour, size))


if __name__ == "__main__":
    main()
