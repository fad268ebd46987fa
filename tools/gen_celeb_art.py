#!/usr/bin/env python3
"""Draws the celebration's pictures into assets/celebration/:

  emoji0.png .. emoji4.png  the audience's faces: 0 and 1 delighted, 2 pleased, 3 and 4 unimpressed
  bubble.png                the speech bubble behind a face (white: the game tints it)
  heart.png                 one heart of the bubble's heart particles (white: tinted)
  coin.png                  the money icon of the earnings pop-up
  banner.png                the result banner's ribbon (greys: tinted by the result's colour)

Shapes are signed distance functions, anti-aliased over one pixel and painted back to front.
Standard library only; the output is byte-for-byte reproducible.
Usage: gen_celeb_art.py [--out DIR]
"""

import argparse
import math
import os

from gen_pages import write_png

# ---------------------------------------------------------------- raster


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def paint(self, sdf, color, box=None, alpha=1.0):
        """Paints colour (r, g, b in 0..1) where sdf < 0, over what is there."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0) - 2), max(0, int(y0) - 2)
        x1, y1 = min(self.w, int(x1) + 3), min(self.h, int(y1) + 3)
        r, g, b = color
        for y in range(y0, y1):
            py = y + 0.5
            row = y * self.w
            for x in range(x0, x1):
                d = sdf(x + 0.5, py)
                cov = 0.5 - d
                if cov <= 0:
                    continue
                a = min(1.0, cov) * alpha
                p = self.px[row + x]
                oa = p[3]
                na = a + oa * (1 - a)
                if na <= 0:
                    continue
                k = oa * (1 - a)
                p[0] = (r * a + p[0] * k) / na
                p[1] = (g * a + p[1] * k) / na
                p[2] = (b * a + p[2] * k) / na
                p[3] = na

    def rgba(self):
        out = bytearray()
        for p in self.px:
            out += bytes(max(0, min(255, int(round(c * 255)))) for c in p)
        return bytes(out)

    def save(self, path):
        write_png(path, self.w, self.h, self.rgba())


def hexc(h):
    return ((h >> 16 & 255) / 255, (h >> 8 & 255) / 255, (h & 255) / 255)


# ---------------------------------------------------------------- shapes (distances in pixels)


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ellipse(cx, cy, rx, ry):
    m = min(rx, ry)
    return lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1) * m


def capsule(ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    l2 = dx * dx + dy * dy or 1e-9

    def f(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / l2))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - r
    return f


def rounded_rect(cx, cy, hw, hh, r):
    def f(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return f


def polygon(pts):
    n = len(pts)

    def f(x, y):
        d = float("inf")
        inside = False
        for i in range(n):
            ax, ay = pts[i]
            bx, by = pts[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            l2 = ex * ex + ey * ey or 1e-9
            t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / l2))
            d = min(d, math.hypot(x - ax - t * ex, y - ay - t * ey))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / (ey or 1e-9):
                inside = not inside
        return -d if inside else d
    return f


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def intersect(*fs):
    return lambda x, y: max(f(x, y) for f in fs)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def stroke(pts, r):
    """A round-capped polyline."""
    return union(*[capsule(*pts[i], *pts[i + 1], r) for i in range(len(pts) - 1)])


def arc(cx, cy, rx, ry, a0, a1, n=24):
    """Points of an elliptic arc; angles in degrees, 0 right, 90 down (image y)."""
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


def heart_points(cx, cy, size, n=72):
    pts = []
    for i in range(n):
        t = 2 * math.pi * i / n
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + x * size / 34, cy - y * size / 34 - size * 0.05))
    return pts


def bbox(pts, pad=0):
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return (min(xs) - pad, min(ys) - pad, max(xs) + pad, max(ys) + pad)


# ---------------------------------------------------------------- pictures

S = 256  # face size
C = S / 2
FACE = hexc(0xFFCB3D)
FACE_RIM = hexc(0xE59A1C)
INK = hexc(0x5A3312)
MOUTH = hexc(0x8C2A1E)
TONGUE = hexc(0xF0736A)
WHITE = (1.0, 1.0, 1.0)
CHEEK = hexc(0xFF8A6A)


def face_base(c):
    c.paint(circle(C, C + 3, 118), FACE_RIM)
    c.paint(circle(C, C, 114), FACE)
    # A soft light from the upper left.
    c.paint(ellipse(C - 38, C - 52, 46, 28), (1.0, 0.9, 0.55), box=(40, 40, 140, 110), alpha=0.55)


def cheeks(c, alpha=0.45):
    for sx in (-1, 1):
        c.paint(ellipse(C + sx * 70, C + 30, 20, 13), CHEEK, box=(C + sx * 70 - 24, C + 14, C + sx * 70 + 24, C + 46),
                alpha=alpha)


def laugh_mouth(c):
    mouth = intersect(ellipse(C, C + 28, 70, 62), lambda x, y: (C + 20) - y)
    c.paint(mouth, MOUTH, box=(C - 72, C + 18, C + 72, C + 92))
    tongue = intersect(ellipse(C, C + 86, 40, 26), mouth)
    c.paint(tongue, TONGUE, box=(C - 44, C + 58, C + 44, C + 92))
    teeth = intersect(mouth, lambda x, y: y - (C + 36))
    c.paint(teeth, WHITE, box=(C - 72, C + 18, C + 72, C + 40))


def emoji_laugh(c):
    """Delighted: eyes squeezed shut, wide open laugh."""
    face_base(c)
    for sx in (-1, 1):
        pts = arc(C + sx * 42, C - 14, 24, 20, 200, 340)
        c.paint(stroke(pts, 7.5), INK, box=bbox(pts, 10))
    laugh_mouth(c)
    cheeks(c, 0.5)


def emoji_hearts(c):
    """Delighted: heart eyes and a big smile."""
    face_base(c)
    for sx in (-1, 1):
        pts = heart_points(C + sx * 44, C - 22, 58)
        c.paint(polygon(pts), hexc(0xE8233F), box=bbox(pts))
        hl = circle(C + sx * 44 - 12, C - 34, 6)
        c.paint(hl, (1.0, 0.75, 0.78), box=(C + sx * 44 - 20, C - 42, C + sx * 44 - 4, C - 26))
    pts = arc(C, C + 18, 62, 52, 15, 165)
    smile = intersect(ellipse(C, C + 24, 64, 54), lambda x, y: (C + 30) - y)
    c.paint(smile, MOUTH, box=(C - 66, C + 28, C + 66, C + 80))
    c.paint(intersect(smile, lambda x, y: y - (C + 44)), WHITE, box=(C - 66, C + 28, C + 66, C + 46))


def round_eyes(c, dy=-20, look=0):
    for sx in (-1, 1):
        ex = C + sx * 42
        c.paint(ellipse(ex, C + dy, 15, 21), INK, box=(ex - 18, C + dy - 24, ex + 18, C + dy + 24))
        c.paint(circle(ex - 5 + look, C + dy - 8, 5.5), WHITE, box=(ex - 14, C + dy - 18, ex + 6, C + dy + 2))


def emoji_smile(c):
    """Pleased: round eyes and a gentle smile."""
    face_base(c)
    round_eyes(c)
    pts = arc(C, C + 20, 54, 40, 25, 155)
    c.paint(stroke(pts, 8), INK, box=bbox(pts, 10))
    cheeks(c, 0.35)


def emoji_meh(c):
    """Unimpressed: half-closed eyes glancing aside, a flat mouth."""
    face_base(c)
    for sx in (-1, 1):
        ex = C + sx * 42
        # The lower half of an eye under a heavy lid, looking aside.
        eye = intersect(ellipse(ex + 6, C - 16, 16, 18), lambda x, y: (C - 20) - y)
        c.paint(eye, INK, box=(ex - 14, C - 38, ex + 26, C + 6))
        c.paint(capsule(ex - 18, C - 21, ex + 20, C - 21, 5), INK, box=(ex - 26, C - 30, ex + 28, C - 12))
    c.paint(capsule(C - 40, C + 50, C + 40, C + 50, 7.5), INK, box=(C - 50, C + 40, C + 50, C + 60))


def emoji_sad(c):
    """Unimpressed: raised brows, a small frown and a drop of sweat."""
    face_base(c)
    round_eyes(c, dy=-10)
    for sx in (-1, 1):
        pts = [(C + sx * 24, C - 52), (C + sx * 60, C - 44)]
        c.paint(stroke(pts, 6), INK, box=bbox(pts, 10))
    pts = arc(C, C + 78, 40, 26, 205, 335)
    c.paint(stroke(pts, 8), INK, box=bbox(pts, 10))
    drop = union(circle(C + 86, C - 40, 14), polygon([(C + 86, C - 74), (C + 73, C - 44), (C + 99, C - 44)]))
    c.paint(drop, hexc(0x6EC6F5), box=(C + 66, C - 78, C + 106, C - 22))
    c.paint(circle(C + 81, C - 42, 4), WHITE, box=(C + 74, C - 50, C + 88, C - 34))


def bubble(c):
    w, h = c.w, c.h
    body = circle(w / 2, w / 2, w / 2 - 6)
    tail = polygon([(w * 0.36, w * 0.82), (w * 0.62, w * 0.86), (w * 0.40, h - 4)])
    c.paint(union(body, tail), WHITE)


def heart(c):
    pts = heart_points(c.w / 2, c.h / 2, c.w * 0.92)
    c.paint(polygon(pts), WHITE)


def coin(c):
    w = c.w
    m = w / 2
    c.paint(circle(m, m + 4, m - 6), hexc(0xB97A0C))
    c.paint(circle(m, m, m - 6), hexc(0xF7B924))
    c.paint(circle(m, m, m - 22), hexc(0xE59A12))
    c.paint(circle(m, m, m - 28), hexc(0xFFCF3F))
    # A dollar sign: an S of two arcs and a bar through it.
    r = w * 0.13
    s = stroke(arc(m, m - r, r * 1.05, r, -30, -270, 30) + arc(m, m + r, r * 1.05, r, -90, 150, 30), w * 0.045)
    bar = capsule(m, m - 2.35 * r, m, m + 2.35 * r, w * 0.035)
    dollar = union(s, bar)
    c.paint(lambda x, y: dollar(x - 3, y - 3), hexc(0xB97A0C), alpha=0.7)
    c.paint(dollar, hexc(0xFFF4C8))


def banner(c):
    w, h = c.w, c.h
    fold = h * 0.22
    # Ends behind the body, each with a swallowtail; the folds go under the body.
    end_w = w * 0.16
    for sx in (-1, 1):
        x_out = w / 2 + sx * (w / 2 - 4)
        x_in = w / 2 + sx * (w / 2 - end_w - 30)
        pts = [(x_in, fold + 10), (x_out, fold + 10), (x_out - sx * end_w * 0.35, (h + fold) / 2 + 5),
               (x_out, h - 4), (x_in, h - 4)]
        c.paint(polygon(pts), (0.72, 0.72, 0.72), box=bbox(pts))
        body_edge = w / 2 + sx * (w / 2 - end_w - 10)
        fold_pts = [(body_edge, h - fold - 4), (body_edge - sx * 0.01, h - 4), (body_edge - sx * 44, h - fold - 4)]
        c.paint(polygon(fold_pts), (0.45, 0.45, 0.45), box=bbox(fold_pts))
    body = rounded_rect(w / 2, (h - fold) / 2 + 2, w / 2 - end_w - 10, (h - fold) / 2 - 4, 18)
    c.paint(body, WHITE)
    # A darker band along the bottom edge gives it some body.
    c.paint(intersect(body, lambda x, y: (h - fold) * 0.8 - y), (0.84, 0.84, 0.84))


PICTURES = [
    ("emoji0.png", S, S, emoji_laugh),
    ("emoji1.png", S, S, emoji_hearts),
    ("emoji2.png", S, S, emoji_smile),
    ("emoji3.png", S, S, emoji_meh),
    ("emoji4.png", S, S, emoji_sad),
    ("bubble.png", 240, 280, bubble),
    ("heart.png", 64, 64, heart),
    ("coin.png", 128, 128, coin),
    ("banner.png", 1024, 240, banner),
]


def main():
    ap = argparse.ArgumentParser()
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--out", default=os.path.join(here, "..", "assets", "celebration"))
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, w, h, draw in PICTURES:
        c = Canvas(w, h)
        draw(c)
        c.save(os.path.join(args.out, name))
        print("wrote", os.path.join(args.out, name))


if __name__ == "__main__":
    main()
