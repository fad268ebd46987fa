#!/usr/bin/env python3
"""Draws the icons of the gallery, the wallet and the claim panel: assets/ui/*.png.

Every icon is a stack of shapes given by signed distance functions (negative inside), each
shape drawn with a one-pixel antialiased edge over the ones before it. White icons are tinted
by the UI; coloured ones keep their colours.

Standard library only; the output is byte-for-byte reproducible.
Usage: gen_ui_art.py [--out DIR]
"""

import argparse
import math
import os

from gen_pages import write_png

# ---------------------------------------------------------------- shapes (pixel units, y down)


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, half_width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - half_width


def rbox(cx, cy, hw, hh, r):
    def f(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return f


def segment(ax, ay, bx, by, half_width):
    def f(x, y):
        px, py, dx, dy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
        return math.hypot(px - dx * t, py - dy * t) - half_width
    return f


def polygon(pts):
    """Convex or concave polygon, exact distance."""
    n = len(pts)

    def f(x, y):
        d = float("inf")
        inside = False
        for i in range(n):
            ax, ay = pts[i]
            bx, by = pts[(i + 1) % n]
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
            d = min(d, math.hypot(x - ax - dx * t, y - ay - dy * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * dx / dy:
                inside = not inside
        return -d if inside else d
    return f


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def rounded(f, r):
    return lambda x, y: f(x, y) - r


def arc(cx, cy, r, half_width, a0, a1):
    """Ring between angles a0..a1 (degrees, clockwise from +x with y down), round ends."""
    def f(x, y):
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        lo, hi = a0 % 360, a1 % 360
        within = lo <= a <= hi if lo <= hi else (a >= lo or a <= hi)
        if within:
            return abs(math.hypot(x - cx, y - cy) - r) - half_width
        ends = [(cx + r * math.cos(math.radians(t)), cy + r * math.sin(math.radians(t))) for t in (a0, a1)]
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - half_width
    return f


def star(cx, cy, r_out, r_in, n, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + 180.0 * i / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(pts)


# ---------------------------------------------------------------- raster


class Icon:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def draw(self, sdf, color, alpha=1.0, shade=None):
        """shade(x, y) -> factor on the colour, for simple gradients."""
        r, g, b = color
        for j in range(self.h):
            y = j + 0.5
            for i in range(self.w):
                x = i + 0.5
                cov = 0.5 - sdf(x, y)
                if cov <= 0:
                    continue
                a = min(cov, 1.0) * alpha
                f = shade(x, y) if shade else 1.0
                p = self.px[j * self.w + i]
                # "over" with premultiplied colour
                p[0] = r * f * a + p[0] * (1 - a)
                p[1] = g * f * a + p[1] * (1 - a)
                p[2] = b * f * a + p[2] * (1 - a)
                p[3] = a + p[3] * (1 - a)

    def rgba(self):
        out = bytearray()
        for p in self.px:
            a = p[3]
            if a <= 0:
                out += b"\0\0\0\0"
                continue
            out += bytes(min(255, int(round(c / a * 255))) for c in p[:3]) + bytes([min(255, int(round(a * 255)))])
        return bytes(out)


def hexc(v):
    return ((v >> 16) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0)


WHITE = (1.0, 1.0, 1.0)

# ---------------------------------------------------------------- icons


def coin():
    s = 160
    ic = Icon(s, s)
    c = s / 2
    ic.draw(circle(c, c + 4, 74), hexc(0xB07A12))  # edge seen below the face
    ic.draw(circle(c, c, 74), hexc(0xF5C23C), shade=lambda x, y: 1.08 - 0.25 * (y / s))
    ic.draw(ring(c, c, 58, 4), hexc(0xD99A1C))
    ic.draw(star(c, c + 2, 40, 17, 5), hexc(0xD99A1C))
    ic.draw(star(c, c, 38, 16, 5), hexc(0xFFE8A0))
    ic.draw(arc(c, c, 66, 3.5, 200, 250), WHITE, alpha=0.7)  # shine
    return ic


def video_mark():
    w, h = 160, 120
    ic = Icon(w, h)
    body = rbox(62, 60, 54, 44, 16)
    lens = polygon([(112, 42), (152, 22), (152, 98), (112, 78)])
    play = polygon([(48, 38), (48, 82), (84, 60)])
    ic.draw(subtract(union(body, rounded(lens, 4)), rounded(play, 3)), WHITE)
    return ic


def chevron(direction):
    s = 128
    ic = Icon(s, s)
    d = 1 if direction == "right" else -1
    c = s / 2
    tip = (c + d * 22, c)
    ic.draw(union(segment(c - d * 16, c - 36, *tip, 11), segment(*tip, c - d * 16, c + 36, 11)), WHITE)
    return ic


def retry():
    s = 128
    ic = Icon(s, s)
    c = s / 2
    ic.draw(arc(c, c + 4, 38, 9, 300, 220), WHITE)  # open at the top left, clockwise
    # Arrow head at the arc's start (angle 300: upper right), pointing along the turn.
    ic.draw(rounded(polygon([(70, 6), (104, 34), (64, 44)]), 3), WHITE)
    return ic


def play():
    s = 128
    ic = Icon(s, s)
    ic.draw(rounded(polygon([(40, 26), (40, 102), (102, 64)]), 6), WHITE)
    return ic


def export():
    s = 128
    ic = Icon(s, s)
    tray = union(segment(22, 82, 22, 106, 8), segment(22, 106, 106, 106, 8), segment(106, 106, 106, 82, 8))
    arrow = union(segment(64, 14, 64, 74, 9), rounded(polygon([(38, 56), (90, 56), (64, 86)]), 3))
    ic.draw(union(tray, arrow), WHITE)
    return ic


def rays():
    s = 256
    ic = Icon(s, s)
    c = s / 2
    n = 14

    def sdf(x, y):
        a = math.atan2(y - c, x - c)
        r = math.hypot(x - c, y - c)
        sector = (a * n / (2 * math.pi)) % 1.0
        # distance from the ray's centre line, in pixels at this radius
        off = abs(sector - 0.5) * 2 * math.pi * r / n
        width = 0.22 * 2 * math.pi * r / n
        return max(off - width, r - c + 2)
    ic.draw(sdf, hexc(0xFFD56A), shade=None)
    # fade out towards the rim
    for j in range(s):
        for i in range(s):
            r = math.hypot(i + 0.5 - c, j + 0.5 - c) / c
            f = max(0.0, 1.0 - r) ** 0.7
            p = ic.px[j * s + i]
            for k in range(4):
                p[k] *= f
    return ic


def sparkle():
    s = 96
    ic = Icon(s, s)
    c = s / 2
    ic.draw(star(c, c, 44, 9, 4), WHITE)
    return ic


def ribbon():
    w, h = 640, 160
    ic = Icon(w, h)
    red, dark = hexc(0xD9534F), hexc(0x9E2F2C)
    # Tails behind, folded under the band.
    ic.draw(polygon([(10, 48), (110, 48), (110, 140), (10, 140), (46, 94)]), dark)
    ic.draw(polygon([(630, 48), (530, 48), (530, 140), (630, 140), (594, 94)]), dark)
    ic.draw(polygon([(70, 120), (110, 140), (110, 120)]), hexc(0x6E1F1D))
    ic.draw(polygon([(570, 120), (530, 140), (530, 120)]), hexc(0x6E1F1D))
    ic.draw(rbox(w / 2, 70, 250, 52, 10), red, shade=lambda x, y: 1.1 - 0.3 * (y / h))
    return ic


ICONS = {
    "coin": coin,
    "video": video_mark,
    "arrow_left": lambda: chevron("left"),
    "arrow_right": lambda: chevron("right"),
    "retry": retry,
    "play": play,
    "export": export,
    "rays": rays,
    "sparkle": sparkle,
    "ribbon": ribbon,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(here, "..", "assets", "ui"))
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, make in ICONS.items():
        icon = make()
        write_png(os.path.join(args.out, name + ".png"), icon.w, icon.h, icon.rgba())
        print("wrote", name + ".png")


if __name__ == "__main__":
    main()
