#!/usr/bin/env python3
"""Draws the publisher's splash picture: assets/splash/nortvale.png.

A round emblem (a north star over a valley between two hills, a path winding down it) above
the word NORTVALE, on a transparent background, so the splash scene can centre it on any
screen and fade it. Shapes are filled with an exact-coverage scanline filler (8 sub-rows per
pixel), strokes by their distance to each segment: edges stay clean at any scale the UI
draws the picture at.

Standard library only; the output is byte-for-byte reproducible.
Usage: gen_splash.py [--out FILE]
"""

import argparse
import math
import os
import struct
import zlib

SIZE = 1024
SUB = 8  # sub-rows per pixel row

TEAL = (31, 92, 99)
SKY = (52, 122, 128)
HILL_BACK = (233, 214, 182)
HILL_FRONT = (246, 235, 217)
GOLD = (242, 184, 75)


def coverage_polygon(points):
    """Per-pixel coverage (0..1, dict row -> list) of a closed polygon, even-odd rule."""
    cov = {}
    ys = [p[1] for p in points]
    y0, y1 = max(0, int(math.floor(min(ys)))), min(SIZE - 1, int(math.ceil(max(ys))))
    edges = list(zip(points, points[1:] + points[:1]))
    for row in range(y0, y1 + 1):
        acc = None
        for s in range(SUB):
            y = row + (s + 0.5) / SUB
            xs = []
            for (ax, ay), (bx, by) in edges:
                if (ay <= y < by) or (by <= y < ay):
                    xs.append(ax + (y - ay) * (bx - ax) / (by - ay))
            if not xs:
                continue
            xs.sort()
            if acc is None:
                acc = [0.0] * SIZE
            for i in range(0, len(xs) - 1, 2):
                l, r = max(0.0, xs[i]), min(float(SIZE), xs[i + 1])
                if r <= l:
                    continue
                li, ri = int(l), int(r)
                if li == ri:
                    acc[li] += (r - l) / SUB
                    continue
                acc[li] += (li + 1 - l) / SUB
                for x in range(li + 1, min(ri, SIZE)):
                    acc[x] += 1.0 / SUB
                if ri < SIZE:
                    acc[ri] += (r - ri) / SUB
        if acc is not None:
            cov[row] = acc
    return cov


def coverage_strokes(segments, half_width):
    """Coverage of round-capped strokes of a given half width (pixels), combined by max."""
    cov = {}
    for (ax, ay), (bx, by) in segments:
        r = half_width + 1
        x0, x1 = max(0, int(min(ax, bx) - r)), min(SIZE - 1, int(max(ax, bx) + r))
        y0, y1 = max(0, int(min(ay, by) - r)), min(SIZE - 1, int(max(ay, by) + r))
        dx, dy = bx - ax, by - ay
        ll = dx * dx + dy * dy or 1e-9
        for y in range(y0, y1 + 1):
            row = cov.setdefault(y, [0.0] * SIZE)
            py = y + 0.5
            for x in range(x0, x1 + 1):
                px = x + 0.5
                t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / ll))
                d = math.hypot(px - ax - t * dx, py - ay - t * dy)
                c = max(0.0, min(1.0, half_width + 0.5 - d))
                if c > row[x]:
                    row[x] = c
    return cov


def circle(cx, cy, r, n=360):
    return [(cx + r * math.cos(2 * math.pi * i / n), cy + r * math.sin(2 * math.pi * i / n)) for i in range(n)]


def polyline(points):
    return list(zip(points, points[1:]))


def clip(cov, mask):
    out = {}
    for y, row in cov.items():
        m = mask.get(y)
        if m:
            out[y] = [min(a, b) for a, b in zip(row, m)]
    return out


class Canvas:
    """Straight-alpha RGBA floats; layers go over what is there."""

    def __init__(self):
        self.rgb = [[TEAL] * SIZE for _ in range(SIZE)]
        self.a = [[0.0] * SIZE for _ in range(SIZE)]

    def paint(self, cov, color):
        for y, row in cov.items():
            rgb_row, a_row = self.rgb[y], self.a[y]
            for x, c in enumerate(row):
                if c <= 0:
                    continue
                c = min(c, 1.0)
                da = a_row[x]
                oa = c + da * (1 - c)
                d = rgb_row[x]
                rgb_row[x] = tuple((color[k] * c + d[k] * da * (1 - c)) / oa for k in range(3))
                a_row[x] = oa

    def png(self):
        raw = bytearray()
        for y in range(SIZE):
            raw.append(0)
            for x in range(SIZE):
                r, g, b = self.rgb[y][x]
                raw += bytes((int(r + 0.5), int(g + 0.5), int(b + 0.5), int(self.a[y][x] * 255 + 0.5)))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        head = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


# Letters on a unit box (x right, y up from the baseline), as polylines.
def arc(cx, cy, rx, ry, a0, a1, n=24):
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / n)), cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


LETTERS = {
    "N": (0.78, [[(0, 0), (0, 1), (0.78, 0), (0.78, 1)]]),
    "O": (0.96, [arc(0.48, 0.5, 0.48, 0.5, 0, 360, 64)]),
    "R": (0.74, [[(0, 0), (0, 1), (0.42, 1)] + arc(0.42, 0.75, 0.27, 0.25, 90, -90) + [(0, 0.5)], [(0.36, 0.5), (0.74, 0)]]),
    "T": (0.78, [[(0, 1), (0.78, 1)], [(0.39, 1), (0.39, 0)]]),
    "V": (0.86, [[(0, 1), (0.43, 0), (0.86, 1)]]),
    "A": (0.88, [[(0, 0), (0.44, 1), (0.88, 0)], [(0.17, 0.38), (0.71, 0.38)]]),
    "L": (0.62, [[(0, 1), (0, 0), (0.62, 0)]]),
    "E": (0.62, [[(0.62, 1), (0, 1), (0, 0), (0.62, 0)], [(0, 0.5), (0.5, 0.5)]]),
}


def word_segments(text, baseline, cap, gap):
    width = sum(LETTERS[c][0] * cap for c in text) + gap * (len(text) - 1)
    x = (SIZE - width) / 2
    segs = []
    for c in text:
        w, lines = LETTERS[c]
        for line in lines:
            pts = [(x + px * cap, baseline - py * cap) for px, py in line]
            segs += polyline(pts)
        x += w * cap + gap
    return segs


def star(cx, cy, outer, inner, points=4, turn=0.0):
    pts = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = math.pi * i / points + turn - math.pi / 2
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "assets", "splash", "nortvale.png"))
    out = ap.parse_args().out

    cx, cy, r = 512.0, 400.0, 300.0
    canvas = Canvas()
    disc = coverage_polygon(circle(cx, cy, r))
    canvas.paint(disc, SKY)
    # A ring just inside the edge; the hills cover its lower part.
    ring = polyline(circle(cx, cy, r - 22) + circle(cx, cy, r - 22)[:1])
    canvas.paint(coverage_strokes(ring, 4.0), HILL_FRONT)

    back = [(cx - r, cy + 60), (cx - 170, cy - 40), (cx - 60, cy + 30), (cx + 110, cy - 95), (cx + r, cy + 20), (cx + r, cy + r), (cx - r, cy + r)]
    canvas.paint(clip(coverage_polygon(back), disc), HILL_BACK)
    front = [(cx - r, cy + 95), (cx - 150, cy + 40), (cx - 20, cy + 150), (cx + 150, cy + 55), (cx + r, cy + 120), (cx + r, cy + r), (cx - r, cy + r)]
    canvas.paint(clip(coverage_polygon(front), disc), HILL_FRONT)

    # The path: widens as it comes closer.
    path = []
    for i in range(41):
        t = i / 40
        y = cy + 150 + t * (r - 140)
        x = cx - 20 + 55 * math.sin(t * 2.0 * math.pi) * t
        path.append((x, y, 4 + 22 * t))
    left = [(x - w, y) for x, y, w in path]
    right = [(x + w, y) for x, y, w in reversed(path)]
    canvas.paint(clip(coverage_polygon(left + right), disc), SKY)

    canvas.paint(coverage_polygon(star(cx + 120, cy - 175, 62, 14)), GOLD)
    canvas.paint(coverage_polygon(star(cx - 150, cy - 190, 22, 6)), HILL_FRONT)
    canvas.paint(coverage_polygon(star(cx - 30, cy - 230, 14, 4)), HILL_FRONT)

    canvas.paint(coverage_strokes(word_segments("NORTVALE", 872, 92, 28), 10.0), TEAL)

    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out, "wb") as f:
        f.write(canvas.png())
    print("wrote", out)


if __name__ == "__main__":
    main()
