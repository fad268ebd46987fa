#!/usr/bin/env python3
"""Draws the coloring pages of the book: assets/pages/pageNN.png and catalogue.toml.

Every page is the right half of a left-right symmetric subject whose axis is the page's
left edge (x = 0): the book prints the page mirrored beside itself, which completes the
subject. Pictures are described as whole symmetric figures centred on x = 0 and only the
x >= 0 half lands on the page.

Standard library only; the output is byte-for-byte reproducible.
Usage: gen_pages.py [--out DIR] [--only N[,N...]]
"""

import argparse
import math
import os
import struct
import sys
import time
import zlib

W, H = 512, 792
INK = (24, 24, 28)
LINE = 7.0  # outlines
DETAIL = 5.0  # inner lines
FINE = 3.5  # strings, hair, whiskers

# ---------------------------------------------------------------- raster


class Page:
    """Ink coverage (0..255) per pixel; strokes combine by max so joins never darken."""

    def __init__(self):
        self.cov = bytearray(W * H)
        self.mask = None

    # Distance-to-segment coverage, evaluated only over the segment's bounding box.
    def _seg(self, ax, ay, bx, by, hw):
        r = hw + 0.5
        x0 = max(0, int(min(ax, bx) - r))
        x1 = min(W - 1, int(max(ax, bx) + r) + 1)
        y0 = max(0, int(min(ay, by) - r))
        y1 = min(H - 1, int(max(ay, by) + r) + 1)
        if x0 > x1 or y0 > y1:
            return
        dx = bx - ax
        dy = by - ay
        l2 = dx * dx + dy * dy
        inv = 1.0 / l2 if l2 > 1e-9 else 0.0
        r2 = r * r
        inner2 = (r - 1.0) * (r - 1.0)
        cov = self.cov
        mask = self.mask
        sqrt = math.sqrt
        for j in range(y0, y1 + 1):
            py = j + 0.5 - ay
            base = j * W
            pdy = py * dy
            for i in range(x0, x1 + 1):
                px = i + 0.5 - ax
                t = (px * dx + pdy) * inv
                if t < 0.0:
                    t = 0.0
                elif t > 1.0:
                    t = 1.0
                ex = px - t * dx
                ey = py - t * dy
                d2 = ex * ex + ey * ey
                if d2 >= r2:
                    continue
                k = base + i
                if mask is not None and not mask[k]:
                    continue
                if d2 <= inner2:
                    v = 255
                else:
                    v = int((r - sqrt(d2)) * 255.0 + 0.5)
                if v > cov[k]:
                    cov[k] = v

    def line(self, pts, w=LINE, closed=False):
        """Stroke a polyline with round joins and caps."""
        hw = w / 2.0
        n = len(pts)
        if n == 1:
            self._seg(pts[0][0], pts[0][1], pts[0][0], pts[0][1], hw)
            return
        last = n if closed else n - 1
        for k in range(last):
            ax, ay = pts[k][0], pts[k][1]
            bx, by = pts[(k + 1) % n][0], pts[(k + 1) % n][1]
            # Skip pieces wholly left of the axis: they belong to the mirrored half.
            if ax < -hw - 1 and bx < -hw - 1:
                continue
            length = math.hypot(bx - ax, by - ay)
            parts = max(1, int(length / 8.0 + 0.999))
            for p in range(parts):
                t0 = p / parts
                t1 = (p + 1) / parts
                self._seg(ax + (bx - ax) * t0, ay + (by - ay) * t0,
                          ax + (bx - ax) * t1, ay + (by - ay) * t1, hw)

    @staticmethod
    def _spans(poly):
        """Row -> sorted crossings of the polygon with the row's pixel-centre line."""
        rows = {}
        n = len(poly)
        for k in range(n):
            x1, y1 = poly[k][0], poly[k][1]
            x2, y2 = poly[(k + 1) % n][0], poly[(k + 1) % n][1]
            if y1 == y2:
                continue
            if y1 > y2:
                x1, y1, x2, y2 = x2, y2, x1, y1
            j0 = max(0, int(math.ceil(y1 - 0.5)))
            j1 = min(H - 1, int(math.ceil(y2 - 0.5)) - 1)
            slope = (x2 - x1) / (y2 - y1)
            for j in range(j0, j1 + 1):
                rows.setdefault(j, []).append(x1 + (j + 0.5 - y1) * slope)
        for xs in rows.values():
            xs.sort()
        return rows

    @staticmethod
    def _runs(xs):
        for a, b in zip(xs[0::2], xs[1::2]):
            i0 = max(0, int(math.ceil(a - 0.5)))
            i1 = min(W - 1, int(math.floor(b - 0.5)))
            if i1 >= i0:
                yield i0, i1

    def erase(self, poly):
        """Paint the polygon's inside white (what lies behind a shape disappears)."""
        for j, xs in self._spans(poly).items():
            base = j * W
            for i0, i1 in self._runs(xs):
                self.cov[base + i0:base + i1 + 1] = bytes(i1 - i0 + 1)

    def shape(self, poly, w=LINE, fill=True):
        """A closed outline that hides whatever was drawn behind it."""
        if fill:
            self.erase(poly)
        self.line(poly, w, closed=True)

    def clip(self, poly):
        """Limit the following strokes to the polygon's inside (pattern on a shape)."""
        m = bytearray(W * H)
        for j, xs in self._spans(poly).items():
            base = j * W
            for i0, i1 in self._runs(xs):
                m[base + i0:base + i1 + 1] = b"\x01" * (i1 - i0 + 1)
        self.mask = m

    def unclip(self):
        self.mask = None

    def dot(self, cx, cy, rx, ry=None, ink=True):
        """Filled ellipse: eyes, pupils and other small accents (ink=False: a white glint)."""
        ry = rx if ry is None else ry
        rm = min(rx, ry)
        x0 = max(0, int(cx - rx - 1))
        x1 = min(W - 1, int(cx + rx + 1))
        y0 = max(0, int(cy - ry - 1))
        y1 = min(H - 1, int(cy + ry + 1))
        cov = self.cov
        for j in range(y0, y1 + 1):
            qy = (j + 0.5 - cy) / ry
            for i in range(x0, x1 + 1):
                qx = (i + 0.5 - cx) / rx
                d = (math.sqrt(qx * qx + qy * qy) - 1.0) * rm
                a = 0.5 - d
                if a <= 0.0:
                    continue
                v = 255 if a >= 1.0 else int(a * 255 + 0.5)
                k = j * W + i
                if ink:
                    if v > cov[k]:
                        cov[k] = v
                else:
                    cov[k] = cov[k] * (255 - v) // 255

    def rgba(self):
        lut = [bytes(255 - (v * (255 - c) + 127) // 255 for v in range(256)) for c in INK]
        out = bytearray(W * H * 4)
        out[0::4] = self.cov.translate(lut[0])
        out[1::4] = self.cov.translate(lut[1])
        out[2::4] = self.cov.translate(lut[2])
        out[3::4] = b"\xff" * (W * H)
        return bytes(out)


def write_png(path, width, height, rgba):
    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    stride = width * 4
    raw = b"".join(b"\x00" + rgba[y * stride:(y + 1) * stride] for y in range(height))
    png = (b"\x89PNG\r\n\x1a\n"
           + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(raw, 9))
           + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


# ---------------------------------------------------------------- geometry
# Points are (x, y) tuples; a third element 'c' marks a sharp corner for spline().


def mirror(pts):
    return [(-p[0], p[1]) + tuple(p[2:]) for p in pts]


def _hermite(p0, t0, p1, t1, n, out):
    for s in range(n):
        t = s / n
        t2 = t * t
        t3 = t2 * t
        h00 = 2 * t3 - 3 * t2 + 1
        h10 = t3 - 2 * t2 + t
        h01 = -2 * t3 + 3 * t2
        h11 = t3 - t2
        out.append((h00 * p0[0] + h10 * t0[0] + h01 * p1[0] + h11 * t1[0],
                    h00 * p0[1] + h10 * t0[1] + h01 * p1[1] + h11 * t1[1]))


def spline(pts, closed=True, step=3.0):
    """Catmull-Rom curve through the points; corners ('c') stay sharp."""
    P = [(p[0], p[1]) for p in pts]
    C = [len(p) > 2 and p[2] == "c" for p in pts]
    n = len(P)
    out = []

    def tan(i, outgoing):
        sharp = C[i] or (not closed and (i == 0 or i == n - 1))
        if sharp:
            if outgoing:
                j = (i + 1) % n
                return (P[j][0] - P[i][0], P[j][1] - P[i][1])
            j = (i - 1) % n
            return (P[i][0] - P[j][0], P[i][1] - P[j][1])
        a = P[(i - 1) % n]
        b = P[(i + 1) % n]
        return ((b[0] - a[0]) * 0.5, (b[1] - a[1]) * 0.5)

    segs = n if closed else n - 1
    for i in range(segs):
        j = (i + 1) % n
        chord = math.hypot(P[j][0] - P[i][0], P[j][1] - P[i][1])
        steps = max(2, int(chord / step) + 1)
        _hermite(P[i], tan(i, True), P[j], tan(j, False), steps, out)
    if not closed:
        out.append(P[-1])
    return out


def sym(half, step=3.0):
    """Closed symmetric outline from its right half, listed from the top axis point
    clockwise to the bottom axis point. The curve crosses the axis square unless the
    axis point is marked as a corner."""
    full = list(half) + mirror([p for p in reversed(half[1:-1])])
    return spline(full, closed=True, step=step)


def curve(pts, step=3.0):
    return spline(pts, closed=False, step=step)


def ellipse(cx, cy, rx, ry=None, rot=0.0):
    ry = rx if ry is None else ry
    n = max(16, int(2 * math.pi * max(rx, ry) / 3.0))
    c, s = math.cos(math.radians(rot)), math.sin(math.radians(rot))
    pts = []
    for k in range(n):
        a = 2 * math.pi * k / n
        x, y = rx * math.cos(a), ry * math.sin(a)
        pts.append((cx + x * c - y * s, cy + x * s + y * c))
    return pts


def circle(cx, cy, r):
    return ellipse(cx, cy, r, r)


def arc(cx, cy, rx, ry, a0, a1, rot=0.0):
    """Open elliptic arc; angles in degrees, 0 = +x, 90 = down the page."""
    ry = rx if ry is None else ry
    n = max(4, int(abs(math.radians(a1 - a0)) * max(rx, ry) / 3.0))
    c, s = math.cos(math.radians(rot)), math.sin(math.radians(rot))
    pts = []
    for k in range(n + 1):
        a = math.radians(a0 + (a1 - a0) * k / n)
        x, y = rx * math.cos(a), ry * math.sin(a)
        pts.append((cx + x * c - y * s, cy + x * s + y * c))
    return pts


def bez(p0, p1, p2, p3, step=3.0):
    n = max(4, int((math.dist(p0, p1) + math.dist(p1, p2) + math.dist(p2, p3)) / step))
    out = []
    for k in range(n + 1):
        t = k / n
        u = 1 - t
        out.append((u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0],
                    u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1]))
    return out


def qbez(p0, p1, p2, step=3.0):
    return bez(p0, (p0[0] + 2 / 3 * (p1[0] - p0[0]), p0[1] + 2 / 3 * (p1[1] - p0[1])),
               (p2[0] + 2 / 3 * (p1[0] - p2[0]), p2[1] + 2 / 3 * (p1[1] - p2[1])), p2, step)


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def rrect(x0, y0, x1, y1, r):
    """Rounded rectangle."""
    pts = []
    for cx, cy, a0 in ((x1 - r, y0 + r, -90), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90), (x0 + r, y0 + r, 180)):
        pts += arc(cx, cy, r, r, a0, a0 + 90)[:-1]
    return pts


def star(cx, cy, r1, r2, n=5, rot=-90.0):
    pts = []
    for k in range(2 * n):
        a = math.radians(rot + 180.0 * k / n)
        r = r1 if k % 2 == 0 else r2
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def scallop(cx, cy, rx, ry, n, bulge, phase=0.0):
    """Closed ring of n outward bumps (cloud, tree crown, mane, frill); symmetric about the
    vertical through cx when phase is 0 or half a bump."""
    pts = []
    for k in range(n):
        a0 = math.radians(phase + 360.0 * k / n - 90.0)
        a1 = math.radians(phase + 360.0 * (k + 1) / n - 90.0)
        p0 = (cx + rx * math.cos(a0), cy + ry * math.sin(a0))
        p2 = (cx + rx * math.cos(a1), cy + ry * math.sin(a1))
        am = (a0 + a1) / 2
        mx, my = cx + rx * math.cos(am), cy + ry * math.sin(am)
        nx, ny = math.cos(am) / rx, math.sin(am) / ry
        nl = math.hypot(nx, ny)
        ctrl = (mx + nx / nl * bulge * 2, my + ny / nl * bulge * 2)
        pts += qbez(p0, ctrl, p2)[:-1]
    return pts


def wave(p0, p1, amp, periods, phase=0.0, step=3.0):
    """A sine wave along the line p0-p1."""
    dx, dy = p1[0] - p0[0], p1[1] - p0[1]
    length = math.hypot(dx, dy)
    nx, ny = -dy / length, dx / length
    n = max(8, int(length / step))
    pts = []
    for k in range(n + 1):
        t = k / n
        o = amp * math.sin(2 * math.pi * periods * t + phase)
        pts.append((p0[0] + dx * t + nx * o, p0[1] + dy * t + ny * o))
    return pts


def xform(pts, dx=0.0, dy=0.0, s=1.0, rot=0.0, cx=0.0, cy=0.0):
    """Scale and rotate about (cx, cy), then move."""
    c, sn = math.cos(math.radians(rot)), math.sin(math.radians(rot))
    out = []
    for p in pts:
        x, y = (p[0] - cx) * s, (p[1] - cy) * s
        out.append((cx + x * c - y * sn + dx, cy + x * sn + y * c + dy) + tuple(p[2:]))
    return out


def xat(poly, y):
    """Rightmost x where the closed polygon crosses the horizontal line y."""
    best = None
    n = len(poly)
    for k in range(n):
        x1, y1 = poly[k][0], poly[k][1]
        x2, y2 = poly[(k + 1) % n][0], poly[(k + 1) % n][1]
        if (y1 <= y < y2) or (y2 <= y < y1):
            x = x1 + (y - y1) * (x2 - x1) / (y2 - y1)
            if best is None or x > best:
                best = x
    return best


def yat(poly, x, lowest=True):
    """Lowest (or highest) y where the closed polygon crosses the vertical line x."""
    best = None
    n = len(poly)
    for k in range(n):
        x1, y1 = poly[k][0], poly[k][1]
        x2, y2 = poly[(k + 1) % n][0], poly[(k + 1) % n][1]
        if (x1 <= x < x2) or (x2 <= x < x1):
            y = y1 + (x - x1) * (y2 - y1) / (x2 - x1)
            if best is None or (y > best if lowest else y < best):
                best = y
    return best


def inset(poly, d):
    """The closed polygon moved d pixels inwards (mitred at corners)."""
    n = len(poly)
    area = sum(poly[k][0] * poly[(k + 1) % n][1] - poly[(k + 1) % n][0] * poly[k][1] for k in range(n))
    sgn = 1.0 if area > 0 else -1.0  # y runs down the page
    out = []
    for k in range(n):
        p0, p1, p2 = poly[k - 1], poly[k], poly[(k + 1) % n]
        normals = []
        for a, b in ((p0, p1), (p1, p2)):
            dx, dy = b[0] - a[0], b[1] - a[1]
            length = math.hypot(dx, dy) or 1.0
            normals.append((-dy / length * sgn, dx / length * sgn))
        mx, my = normals[0][0] + normals[1][0], normals[0][1] + normals[1][1]
        ml = math.hypot(mx, my) or 1.0
        mx, my = mx / ml, my / ml
        cos = max(0.35, mx * normals[0][0] + my * normals[0][1])
        q = (p1[0] + mx * d / cos, p1[1] + my * d / cos)
        # Near a point on the axis the inset of one half would cross into the other.
        if p1[0] * q[0] < 0.0:
            continue
        out.append(q)
    return out


def inside(poly, x, y, margin=0.0):
    """True when (x, y) lies in the closed polygon at least margin pixels from its outline."""
    n = len(poly)
    hit = False
    for k in range(n):
        x1, y1 = poly[k][0], poly[k][1]
        x2, y2 = poly[(k + 1) % n][0], poly[(k + 1) % n][1]
        if (y1 <= y < y2) or (y2 <= y < y1):
            if x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                hit = not hit
        if margin > 0.0:
            dx, dy = x2 - x1, y2 - y1
            l2 = dx * dx + dy * dy or 1.0
            t = max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / l2))
            if math.hypot(x - x1 - t * dx, y - y1 - t * dy) < margin:
                return False
    return hit


def snowflake(pg, cx, cy, r):
    for a in (90, 30, -30):
        c, s = r * math.cos(math.radians(a)), r * math.sin(math.radians(a))
        pg.line([(cx - c, cy - s), (cx + c, cy + s)], DETAIL)


# ---------------------------------------------------------------- pages

PAGES = []


def page(title):
    def reg(fn):
        PAGES.append((title, fn))
        return fn
    return reg


@page("Heart")
def p_heart(pg):
    heart = sym([(0, 235, "c"), (70, 150), (200, 110), (340, 140), (440, 250), (445, 380),
                 (370, 510), (240, 630), (110, 710), (0, 762, "c")])
    pg.shape(heart)
    inner = xform(heart, s=0.72, cx=0, cy=420)
    pg.line(inner, DETAIL, closed=True)


@page("Leaf")
def p_leaf(pg):
    leaf = sym([(0, 40, "c"), (160, 150), (310, 300), (362, 430), (312, 560), (175, 650),
                (0, 690, "c")])
    pg.shape(rrect(-14, 640, 14, 762, 12))
    pg.shape(leaf)
    pg.line(curve([(4, 110), (8, 400), (14, 690)]), DETAIL)
    for y0, y1 in ((200, 130), (300, 220), (400, 320), (500, 430), (590, 540)):
        x1 = xat(leaf, y1) - 22
        pg.line(curve([(8, y0), (x1 * 0.55, y0 - (y0 - y1) * 0.7), (x1, y1)]), DETAIL)


@page("Apple")
def p_apple(pg):
    pg.shape(rrect(-16, 70, 16, 230, 14))
    body = sym([(0, 205, "c"), (90, 165), (220, 160), (350, 240), (410, 400), (380, 580),
                (290, 710), (180, 755), (80, 745), (0, 725, "c")])
    pg.shape(body)
    leaf = spline([(18, 150, "c"), (90, 80), (210, 60, "c"), (150, 140)])
    pg.shape(leaf)
    pg.line(curve([(30, 140), (110, 100), (190, 70)]), DETAIL)
    pg.line(curve([(300, 300), (340, 360), (350, 440)]), DETAIL)
    pg.dot(345, 485, 8)


@page("Butterfly")
def p_butterfly(pg):
    upper = spline([(20, 250), (150, 110), (330, 60), (455, 110), (460, 250), (380, 380),
                    (220, 430), (20, 420, "c")])
    lower = spline([(20, 400, "c"), (220, 420), (360, 500), (390, 620), (320, 720), (200, 740),
                    (90, 680), (20, 560)])
    pg.shape(lower)
    pg.shape(upper)
    pg.shape(circle(330, 190, 60), DETAIL)
    pg.shape(circle(190, 300, 38), DETAIL)
    pg.shape(circle(250, 600, 52), DETAIL)
    pg.line(curve([(40, 300), (180, 200), (300, 110)]), DETAIL)
    pg.line(curve([(40, 480), (150, 520), (220, 700)]), DETAIL)
    # antenna with a knob, then the body over the wings
    pg.line(curve([(12, 170), (50, 110), (130, 55)]), LINE)
    pg.shape(circle(140, 50, 16))
    pg.shape(sym([(0, 150), (30, 160), (40, 200), (28, 240), (0, 250)]))
    pg.shape(sym([(0, 245), (30, 260), (36, 420), (26, 600), (0, 660, "c")]))
    for y in (320, 390, 460, 530):
        pg.line([(0, y), (xat(sym([(0, 245), (30, 260), (36, 420), (26, 600), (0, 660, "c")]), y), y)], DETAIL)
    pg.dot(18, 190, 7)


@page("Vase")
def p_vase(pg):
    vase = sym([(0, 60), (150, 60, "c"), (168, 78), (150, 98, "c"), (112, 120), (100, 210),
                (170, 290), (280, 390), (310, 470), (280, 580), (200, 660), (150, 700, "c"),
                (185, 730), (190, 762, "c"), (0, 762)])
    pg.shape(vase)
    for y in (110, 300, 620):
        x = xat(vase, y)
        pg.line(curve([(0, y + 14), (x * 0.6, y + 10), (x, y)]), DETAIL)
    x = xat(vase, 700)
    pg.line([(0, 700), (x, 700)], DETAIL)
    # wave band and a flower on the belly
    pg.clip(vase)
    pg.line(wave((0, 345), (330, 345), 16, 3.5, math.pi / 2), DETAIL)
    pg.line(wave((0, 575), (330, 575), 16, 3.5, math.pi / 2), DETAIL)
    pg.unclip()
    for a in range(0, 360, 60):
        pg.shape(ellipse(55 * math.cos(math.radians(a - 90)), 460 + 55 * math.sin(math.radians(a - 90)),
                         38, 22, a - 90), DETAIL)
    pg.shape(circle(0, 460, 28), DETAIL)
    for y in (400, 520):
        pg.shape(circle(210, y, 22), DETAIL)


@page("Tree")
def p_tree(pg):
    trunk = sym([(0, 420), (50, 420), (56, 600), (70, 690), (120, 742, "c"), (0, 745)])
    pg.shape(trunk)
    pg.line(curve([(40, 520), (130, 440), (190, 410)]), LINE)
    crown = scallop(0, 305, 380, 240, 14, 28, 360 / 28)
    pg.shape(crown)
    for cx, cy in ((150, 240), (290, 320), (90, 380), (0, 300)):
        pg.line(arc(cx - 22, cy, 22, 18, 0, 180)[::-1] + arc(cx + 22, cy, 22, 18, 0, 180)[::-1], DETAIL)
    for cx, cy in ((250, 200), (330, 420), (60, 170), (190, 470)):
        pg.shape(circle(cx, cy, 24), DETAIL)
        pg.line(curve([(cx, cy - 24), (cx + 6, cy - 36)]), DETAIL)
    pg.line(curve([(0, 745), (200, 738), (482, 760)]), LINE)
    pg.line(curve([(30, 640), (40, 700)]), DETAIL)



@page("Bell")
def p_bell(pg):
    pg.shape(circle(0, 712, 40))
    bell = sym([(0, 120), (90, 128), (150, 180), (175, 280), (188, 420), (225, 530), (295, 600),
                (350, 635, "c"), (345, 668), (300, 684), (0, 694)])
    pg.shape(bell)
    pg.line(curve([(0, 655), (200, 650), (350, 636)]), DETAIL)
    for y, sag in ((260, 14), (310, 16), (520, 20), (575, 24)):
        x = xat(bell, y)
        pg.line(curve([(0, y + sag), (x * 0.6, y + sag * 0.65), (x, y)]), DETAIL)
    for x, y in ((0, 300), (70, 296), (135, 290)):
        pg.dot(x, y - 12, 7)
    pg.clip(bell)
    pg.line(wave((0, 557), (320, 540), 12, 3.0, math.pi / 2), DETAIL)
    pg.unclip()
    pg.line(curve([(120, 360), (130, 420), (150, 470)]), DETAIL)
    # bow on top
    pg.shape(spline([(10, 112, "c"), (90, 190), (150, 265, "c"), (112, 272), (75, 240, "c"), (0, 140)]))
    pg.shape(spline([(15, 100, "c"), (120, 40), (215, 65), (200, 140), (15, 122, "c")]))
    pg.line(curve([(40, 105), (130, 80), (185, 95)]), DETAIL)
    pg.shape(rrect(-32, 82, 32, 138, 14))


@page("Bow tie")
def p_bowtie(pg):
    wing = spline([(50, 330, "c"), (250, 240), (430, 170, "c"), (460, 290), (448, 400), (460, 510),
                   (430, 630, "c"), (250, 560), (50, 470, "c")])
    pg.shape(wing)
    pg.line(curve([(70, 350), (180, 330), (300, 280)]), DETAIL)
    pg.line(curve([(70, 450), (180, 470), (300, 520)]), DETAIL)
    pg.clip(wing)
    for row in range(-3, 4):
        for col in range(4):
            x = 130 + col * 100 + (50 if row % 2 else 0)
            if inside(wing, x, 400 + row * 90, 30):
                pg.shape(circle(x, 400 + row * 90, 20), DETAIL)
    pg.unclip()
    knot = sym([(0, 318), (62, 312, "c"), (78, 400), (62, 488, "c"), (0, 482)])
    pg.shape(knot)
    pg.line(curve([(20, 340), (40, 400), (20, 460)]), DETAIL)


@page("Fish")
def p_fish(pg):
    pg.shape(sym([(0, 575), (50, 590), (180, 680), (235, 758, "c"), (120, 740), (0, 700, "c")]))
    pg.line(curve([(30, 615), (110, 680), (160, 735)]), DETAIL)
    pg.line(curve([(15, 640), (50, 690), (66, 718)]), DETAIL)
    fin = spline([(95, 190, "c"), (260, 200), (360, 290), (330, 345), (110, 292, "c")])
    pg.shape(fin)
    pg.line(curve([(110, 230), (220, 250), (315, 305)]), DETAIL)
    pg.line(curve([(110, 262), (200, 285), (260, 320)]), DETAIL)
    pg.shape(spline([(70, 425, "c"), (200, 455), (250, 530), (210, 550), (60, 500, "c")]))
    pg.line(curve([(80, 450), (160, 480), (215, 525)]), DETAIL)
    body = sym([(0, 48), (55, 66), (105, 145), (128, 260), (115, 400), (80, 520), (38, 600), (0, 620)])
    pg.shape(body)
    pg.clip(body)
    for r in range(5):
        y = 250 + r * 60
        for k in range(3):
            x = (k * 50 + (25 if r % 2 else 0))
            pg.line(arc(x, y, 26, 20, 20, 160), DETAIL)
    pg.unclip()
    pg.line(arc(0, 120, 110, 70, 20, 90), DETAIL)
    pg.shape(sym([(0, 200), (14, 260), (16, 380), (0, 470, "c")]), DETAIL)
    pg.shape(circle(62, 112, 18), DETAIL)
    pg.dot(66, 112, 8)


@page("House")
def p_house(pg):
    walls = rect(-300, 380, 300, 740)
    pg.shape(walls)
    roof = sym([(0, 90, "c"), (410, 400, "c"), (0, 400, "c")], step=2.0)
    pg.shape(roof)
    pg.clip(roof)
    for r in range(6):
        y = 166 + r * 42
        for k in range(8):
            x = k * 60 + (30 if r % 2 else 0)
            pg.line(arc(x, y, 30, 26, 0, 180), DETAIL)
    pg.unclip()
    pg.shape(circle(0, 285, 52))
    pg.line([(0, 285), (52, 285)], DETAIL)
    door = sym([(0, 555), (55, 562), (85, 600, "c"), (85, 740, "c"), (0, 740)])
    pg.shape(door)
    pg.line(rrect(18, 610, 62, 700, 8), DETAIL, closed=True)
    pg.dot(12, 660, 7)
    pg.shape(rect(160, 470, 265, 580))
    pg.line([(212, 470), (212, 580)], DETAIL)
    pg.line([(160, 525), (265, 525)], DETAIL)
    pg.shape(rect(265, 465, 292, 585), DETAIL)
    pg.shape(rrect(148, 580, 278, 600, 6), DETAIL)
    pg.shape(scallop(230, 720, 60, 26, 9, 10, 20), DETAIL)
    pg.line([(0, 742), (482, 742)], LINE)


def puff(ytop, ybot, hw, bumps):
    """A frosting layer: rounded top and a row of bumps along the bottom."""
    ym = (ytop + ybot) / 2
    pts = [(0, ytop), (hw * 0.7, ytop + 6), (hw, ym - 8)]
    xs = [hw - (hw / bumps) * k for k in range(bumps + 1)]
    out = curve(pts + [(hw - 4, ybot - 20)])
    for k in range(bumps):
        a, b = xs[k], xs[k + 1]
        out += qbez((a, ybot - 18 if k else ybot - 20), ((a + b) / 2, ybot + 22), (b, ybot - 18))[1:]
    body = out + mirror(list(reversed(out[:-1])))
    return body


@page("Cupcake")
def p_cupcake(pg):
    wrap = sym([(0, 470), (300, 470, "c"), (235, 745, "c"), (0, 745)], step=2.0)
    pg.shape(wrap)
    for xt in (60, 145, 228):
        pg.line([(xt, 470), (xt * 0.78, 745)], DETAIL)
    pg.shape(puff(350, 480, 340, 4))
    pg.shape(puff(250, 375, 258, 3))
    pg.shape(puff(160, 270, 168, 2))
    for x, y, a in ((240, 410, 30), (108, 420, -40), (312, 440, 80), (168, 320, 60), (48, 300, -20),
                    (84, 215, 40), (144, 440, 10), (230, 305, -30), (130, 200, 70)):
        dx, dy = 14 * math.cos(math.radians(a)), 14 * math.sin(math.radians(a))
        pg.line([(x - dx, y - dy), (x + dx, y + dy)], LINE)
    pg.line([(0, 40), (0, 80)], LINE)
    pg.shape(circle(0, 112, 48))
    pg.line(arc(0, 112, 32, 32, -70, -20), DETAIL)


@page("Crown")
def p_crown(pg):
    crown = spline([(0, 215, "c"), (100, 405), (235, 262, "c"), (322, 418), (440, 230, "c"),
                    (372, 530, "c"), (382, 665, "c"), (200, 672), (0, 676)]
                   + mirror([(200, 672), (382, 665, "c"), (372, 530, "c"), (440, 230, "c"), (322, 418),
                             (235, 262, "c"), (100, 405)]))
    for x, y, r in ((0, 190, 30), (238, 238, 24), (444, 205, 24)):
        pg.shape(circle(x, y, r))
    pg.shape(crown)
    pg.line(curve([(0, 538), (200, 534), (372, 526)]), DETAIL)
    pg.line(curve([(0, 640), (200, 638), (380, 634)]), DETAIL)
    pg.shape(ellipse(0, 588, 46, 32), DETAIL)
    pg.shape([(190, 588), (220, 562), (250, 588), (220, 614)], DETAIL)
    pg.shape(circle(320, 588, 20), DETAIL)
    pg.shape(ellipse(0, 380, 26, 40), DETAIL)
    pg.shape(circle(235, 400, 18), DETAIL)
    for x in (110, 280):
        pg.dot(x, 588, 7)


@page("Shield")
def p_shield(pg):
    shield = sym([(0, 95), (200, 105), (400, 78, "c"), (410, 300), (372, 490), (250, 640),
                  (0, 762, "c")])
    pg.shape(shield)
    border = inset(shield, 34)
    pg.line(border, DETAIL, closed=True)
    rim = inset(shield, 17)
    for k in range(0, len(rim), len(rim) // 26):
        if rim[k][0] > 12:
            pg.dot(rim[k][0], rim[k][1], 5)
    pg.clip(border)
    pg.line([(0, 330), (420, 560)], DETAIL)
    pg.line([(0, 400), (420, 630)], DETAIL)
    pg.unclip()
    pg.shape(star(0, 250, 90, 38), DETAIL)
    pg.shape(circle(0, 590, 42), DETAIL)
    pg.shape(circle(0, 590, 18), DETAIL)


@page("Snowman")
def p_snowman(pg):
    pg.line(curve([(100, 330), (200, 270), (290, 230)]), LINE)
    pg.line(curve([(230, 258), (250, 215), (262, 190)]), DETAIL)
    pg.line(curve([(290, 230), (312, 200)]), DETAIL)
    pg.line(curve([(290, 230), (325, 238)]), DETAIL)
    pg.shape(circle(0, 578, 160))
    pg.shape(circle(0, 350, 115))
    pg.shape(circle(0, 180, 82))
    scarf = sym([(0, 250), (60, 247), (108, 238, "c"), (112, 272, "c"), (60, 285), (0, 290)])
    pg.shape(spline([(55, 270, "c"), (110, 280), (140, 390, "c"), (90, 398, "c"), (70, 300)]))
    for x in (100, 118):
        pg.line([(x, 396), (x + 2, 418)], DETAIL)
    pg.shape(scarf)
    pg.line([(70, 252), (74, 282)], DETAIL)
    pg.shape(rrect(-72, 40, 72, 112, 8))
    pg.line([(0, 88), (72, 88)], DETAIL)
    pg.shape(rrect(-118, 104, 118, 124, 10))
    pg.dot(34, 160, 10)
    pg.dot(37, 156, 3.5, ink=False)
    pg.shape([(0, 186, "c"), (16, 190), (0, 232)], DETAIL)
    for x, y in ((22, 236), (44, 229), (62, 216)):
        pg.dot(x, y, 5.5)
    for y in (325, 390, 520, 600):
        pg.shape(circle(0, y, 15), DETAIL)
    pg.line(curve([(0, 748), (150, 740), (300, 752), (482, 742)]), LINE)
    snowflake(pg, 380, 90, 26)
    snowflake(pg, 430, 330, 20)
    snowflake(pg, 360, 520, 24)
    snowflake(pg, 250, 60, 14)


@page("Cat")
def p_cat(pg):
    head = sym([(0, 232), (128, 212, "c"), (300, 62, "c"), (362, 300), (405, 430), (380, 560),
                (230, 660), (0, 690)])
    pg.shape(head)
    pg.line(spline([(165, 212, "c"), (288, 112, "c"), (328, 270, "c")], closed=False), DETAIL)
    eye = spline([(98, 392, "c"), (170, 342), (248, 378, "c"), (172, 424)])
    pg.shape(eye)
    pg.clip(eye)
    pg.line(circle(172, 384, 34), DETAIL, closed=True)
    pg.unclip()
    pg.dot(172, 384, 9, 28)
    pg.dot(180, 370, 5, ink=False)
    pg.shape(sym([(0, 476), (34, 476), (38, 488), (0, 520, "c")]), DETAIL)
    pg.line([(0, 520), (0, 548)], DETAIL)
    pg.line(curve([(0, 545), (40, 576), (88, 556)]), DETAIL)
    for y0, y1 in ((512, 470), (540, 545), (566, 615)):
        pg.line([(150, y0), (450, y1)], DETAIL)
    for x, y0, y1 in ((0, 250, 318), (42, 245, 300), (84, 236, 280)):
        pg.line([(x, y0), (x + x * 0.1, y1)], DETAIL)


@page("Rocket")
def p_rocket(pg):
    flame = spline([(0, 650), (100, 665), (122, 718, "c"), (78, 706), (62, 752, "c"), (30, 722),
                    (0, 762, "c")] + mirror([(30, 722), (62, 752, "c"), (78, 706), (122, 718, "c"),
                                            (100, 665)]))
    pg.shape(flame)
    pg.line(spline([(40, 670), (60, 700), (32, 712), (0, 735, "c")], closed=False), DETAIL)
    pg.shape(sym([(0, 615), (82, 615, "c"), (108, 678, "c"), (0, 678)]))
    fin = spline([(138, 400, "c"), (262, 530), (302, 660), (292, 722, "c"), (232, 690), (120, 612, "c")])
    pg.shape(fin)
    pg.line(curve([(160, 470), (240, 560), (265, 650)]), DETAIL)
    body = sym([(0, 40, "c"), (90, 130), (145, 270), (158, 420), (145, 560), (115, 625, "c"), (0, 625)])
    pg.shape(body)
    for y, sag in ((175, 14), (520, 16)):
        x = xat(body, y)
        pg.line(curve([(0, y + sag), (x * 0.6, y + sag * 0.6), (x, y)]), DETAIL)
    pg.shape(circle(0, 318, 66))
    pg.shape(circle(0, 318, 46), DETAIL)
    pg.line(arc(0, 318, 30, 30, 200, 250), DETAIL)
    for x, y in ((40, 560), (85, 556), (125, 548)):
        pg.dot(x, y, 6)
    pg.shape(star(385, 120, 34, 15))
    pg.shape(star(440, 420, 22, 10), DETAIL)
    pg.shape(star(300, 250, 16, 7), DETAIL)
    pg.shape(circle(420, 620, 12), DETAIL)
    pg.shape(circle(250, 60, 9), DETAIL)


@page("Flower")
def p_flower(pg):
    pg.shape(rrect(-14, 560, 14, 762, 10))
    leaf = spline([(12, 700, "c"), (100, 620), (300, 585, "c"), (236, 690), (12, 736, "c")])
    pg.shape(leaf)
    pg.line(curve([(20, 714), (140, 650), (280, 596)]), DETAIL)
    cy = 330
    for k in range(10):
        a = math.radians(-90 + 36 * k)
        pg.shape(ellipse(186 * math.cos(a), cy + 186 * math.sin(a), 104, 50, -90 + 36 * k))
    for k in range(10):
        a = math.radians(-90 + 36 * k)
        c, s = math.cos(a), math.sin(a)
        pg.line([(128 * c, cy + 128 * s), (228 * c, cy + 228 * s)], DETAIL)
    pg.shape(circle(0, cy, 100))
    pg.line(circle(0, cy, 66), DETAIL, closed=True)
    for k in range(8):
        a = math.radians(-90 + 45 * k)
        pg.dot(83 * math.cos(a), cy + 83 * math.sin(a), 5.5)
    pg.dot(0, cy, 7)
    pg.dot(34, cy - 20, 6)
    pg.dot(34, cy + 20, 6)


@page("Lamp")
def p_lamp(pg):
    pg.line([(0, 52), (0, 100)], LINE)
    pg.shape(circle(0, 60, 20))
    pg.shape(rrect(-18, 360, 18, 445, 6))
    body = sym([(0, 432), (40, 442), (118, 520), (140, 582), (104, 648), (48, 668), (0, 670)])
    pg.shape(body)
    for y in (470, 630):
        x = xat(body, y)
        pg.line(curve([(0, y + 8), (x * 0.6, y + 5), (x, y)]), DETAIL)
    pg.shape(sym([(0, 528), (40, 540), (52, 574), (40, 610), (0, 620)]), DETAIL)
    pg.shape(sym([(0, 662), (150, 668, "c"), (172, 716), (180, 742, "c"), (0, 746)]))
    pg.line(curve([(0, 708), (120, 705), (172, 700)]), DETAIL)
    for x in (60, 120, 180, 240):
        pg.shape(ellipse(x, 392, 12, 16), DETAIL)
    shade = sym([(0, 104), (120, 92, "c"), (272, 362, "c"), (0, 382)], step=2.0)
    pg.shape(shade)
    for xt in (40, 82):
        pg.line([(xt, yat(shade, xt, False) + 3), (xt * 2.2, yat(shade, xt * 2.2) - 3)], DETAIL)
    pg.line(curve([(0, 142), (80, 137), (140, 128)]), DETAIL)
    pg.line(curve([(0, 342), (150, 334), (252, 322)]), DETAIL)


def ribbon(top0, top1, bot, amp, periods):
    """A wavy hanging band from the segment top0-top1 down to bot."""
    left = wave(top0, (bot[0] - 12, bot[1]), amp, periods)
    right = wave(top1, (bot[0] + 12, bot[1]), amp, periods)
    cap = arc(bot[0], bot[1], 12, 12, 180, 0)
    return left + cap[1:-1] + list(reversed(right))


@page("Jellyfish")
def p_jellyfish(pg):
    for x0, x1, amp in ((225, 250, 14), (292, 330, 12), (350, 395, 10)):
        pg.line(wave((x0, 340), (x1, 700 + x0 // 10), amp, 3.2), DETAIL)
    pg.shape(ribbon((150, 350), (205, 350), (175, 640), 12, 2.5))
    pg.shape(ribbon((20, 350), (95, 350), (60, 735), 14, 3.0))
    dome = curve([(0, 55), (190, 70), (320, 170), (372, 335)])
    rim = []
    xs = [372, 280, 188, 94, 0]
    for k in range(4):
        a, b = xs[k], xs[k + 1]
        ya = 335 + (372 - a) * 0.06
        yb = 335 + (372 - b) * 0.06
        rim += qbez((a, ya), ((a + b) / 2, (ya + yb) / 2 + 55), (b, yb))[1:]
    half = dome + rim
    bell = half + mirror(list(reversed(half[1:-1])))
    pg.shape(bell)
    pg.line(curve([(0, 115), (160, 128), (262, 210), (302, 300)]), DETAIL)
    pg.shape(circle(80, 190, 24), DETAIL)
    pg.shape(circle(205, 168, 16), DETAIL)
    pg.shape(circle(250, 262, 28), DETAIL)
    pg.dot(95, 272, 13)
    pg.dot(99, 267, 4.5, ink=False)
    pg.line(arc(0, 290, 40, 34, 25, 90), DETAIL)
    pg.shape(circle(440, 120, 16), DETAIL)
    pg.shape(circle(415, 205, 9), DETAIL)
    pg.shape(circle(455, 265, 12), DETAIL)
    pg.shape(circle(430, 560, 14), DETAIL)


@page("Ladybug")
def p_beetle(pg):
    for pts in (((150, 290), (250, 240), (300, 168)), ((200, 450), (322, 440), (385, 505)),
                ((190, 600), (290, 655), (314, 728))):
        pg.line(list(pts), LINE)
        (x1, y1), (x2, y2) = pts[1], pts[2]
        pg.line([(x2, y2), (x2 + (x2 - x1) * 0.15 + 14, y2 + (y2 - y1) * 0.15)], DETAIL)
        pg.line([(x2, y2), (x2 + (x2 - x1) * 0.15 - 6, y2 + (y2 - y1) * 0.15 + 12)], DETAIL)
    pg.line(curve([(40, 126), (110, 64), (170, 52)]), LINE)
    pg.shape(ellipse(182, 50, 20, 13, -10))
    shell = sym([(0, 300), (150, 300), (245, 380), (262, 500), (230, 640), (130, 730), (0, 752)])
    pg.shape(shell)
    pg.line([(0, 300), (0, 752)], LINE)
    for x, y, r in ((0, 425, 42), (150, 405, 40), (130, 575, 48), (225, 510, 22), (55, 680, 30)):
        pg.shape(circle(x, y, r), DETAIL)
    pg.line(curve([(200, 350), (238, 410), (246, 460)]), DETAIL)
    pg.line(curve([(22, 95), (46, 82), (44, 62)]), LINE)
    pg.shape(sym([(0, 108), (60, 116), (92, 160), (90, 200), (0, 205)]))
    pg.dot(68, 150, 12)
    pg.dot(72, 146, 4, ink=False)
    pron = sym([(0, 188), (120, 194), (178, 238), (182, 300, "c"), (0, 312)])
    pg.shape(pron)
    pg.shape(ellipse(100, 255, 38, 20, 10), DETAIL)


@page("Owl")
def p_owl(pg):
    branch = rrect(-470, 700, 470, 740, 18)
    pg.shape(branch)
    pg.line(curve([(300, 712), (380, 718), (440, 714)]), DETAIL)
    pg.shape(spline([(440, 700, "c"), (420, 640), (470, 600, "c"), (480, 660)]))
    body = sym([(0, 150), (120, 140, "c"), (232, 45, "c"), (270, 170), (322, 340), (322, 530),
                (252, 680), (0, 715)])
    pg.shape(body)
    for x in (70, 100, 130):
        pg.shape(ellipse(x, 708, 14, 22))
    pg.shape(sym([(0, 455), (120, 472), (178, 560), (150, 650), (0, 690)]))
    pg.clip(sym([(0, 455), (120, 472), (178, 560), (150, 650), (0, 690)]))
    for r in range(4):
        y = 505 + r * 45
        for k in range(4):
            x = k * 46 + (23 if r % 2 else 0)
            pg.line(arc(x, y - 14, 20, 16, 20, 160), DETAIL)
    pg.unclip()
    wing = spline([(268, 330, "c"), (356, 420), (364, 560), (302, 662), (246, 640, "c"), (282, 500)])
    pg.shape(wing)
    pg.clip(wing)
    for y in (440, 510, 580):
        pg.line(curve([(250, y - 20), (300, y + 14), (380, y - 10)]), DETAIL)
    pg.unclip()
    disc = sym([(0, 225, "c"), (110, 170), (236, 208), (262, 300), (222, 392), (120, 424), (0, 444, "c")])
    pg.shape(disc)
    pg.shape(circle(122, 298, 80))
    pg.line(circle(122, 298, 52), DETAIL, closed=True)
    pg.dot(122, 298, 26)
    pg.dot(132, 288, 8, ink=False)
    pg.shape(sym([(0, 352), (30, 364, "c"), (0, 424, "c")]))


@page("Guitar")
def p_guitar(pg):
    pg.shape(rect(-33, 90, 33, 300))
    for y in (118, 150, 180, 208, 234, 258):
        pg.line([(0, y), (33, y)], DETAIL)
    for y in (52, 72, 92):
        pg.line([(50, y), (72, y)], DETAIL)
        pg.shape(ellipse(82, y, 14, 9))
    head = sym([(0, 34), (44, 34, "c"), (62, 52), (56, 104, "c"), (0, 104)])
    pg.shape(head)
    for y in (52, 72, 92):
        pg.dot(38, y, 6)
    body = sym([(0, 268), (122, 276), (192, 342), (178, 430), (160, 472), (238, 562), (258, 652),
                (200, 738), (0, 758)])
    pg.shape(body)
    pg.line(inset(body, 16), DETAIL, closed=True)
    pg.shape(circle(0, 445, 74), DETAIL)
    pg.shape(circle(0, 445, 56))
    pg.shape(rrect(-96, 612, 96, 644, 12))
    pg.line([(0, 626), (70, 626)], DETAIL)
    for x in (6, 16, 26):
        pg.line([(x, 100), (x, 626)], FINE)
    pg.shape(star(380, 160, 30, 13), DETAIL)
    pg.shape(star(420, 430, 22, 10), DETAIL)
    pg.shape(star(360, 640, 26, 11), DETAIL)


@page("Dress")
def p_dress(pg):
    half = (curve([(0, 162), (70, 142), (130, 98)])
            + curve([(130, 98), (150, 180), (142, 300), (128, 380)])[1:]
            + curve([(128, 380), (212, 480), (330, 630), (425, 735)])[1:])
    xs = [425, 320, 212, 106, 0]
    for k in range(4):
        a, b = xs[k], xs[k + 1]
        half += qbez((a, 735), ((a + b) / 2, 775), (b, 735 if b else 737))[1:]
    dress = half + mirror(list(reversed(half[1:-1])))
    pg.shape(dress)
    pg.clip(dress)
    for x0, x1 in ((70, 150), (150, 330)):
        pg.line(curve([(x0, 410), (x0 + (x1 - x0) * 0.4, 560), (x1, 738)]), DETAIL)
    pg.unclip()
    for y in (372, 408):
        pg.line([(0, y), (xat(dress, y), y)], DETAIL)
    pg.clip(dress)
    for r in range(4):
        for k in range(6):
            x = 40 + k * 80 + (40 if r % 2 else 0)
            y = 470 + r * 70
            if inside(dress, x, y, 26):
                pg.shape(circle(x, y, 11), DETAIL)
    pg.unclip()
    pg.shape(spline([(122, 94, "c"), (220, 114), (254, 196), (220, 250), (146, 248, "c"), (140, 170)]))
    pg.line(curve([(165, 135), (212, 166), (224, 220)]), DETAIL)
    pg.shape(spline([(0, 160, "c"), (60, 140), (112, 108, "c"), (126, 162), (86, 206), (0, 212, "c")]))
    for y in (250, 305):
        pg.shape(circle(0, y, 12), DETAIL)
    pg.shape(spline([(10, 398, "c"), (60, 460), (84, 520, "c"), (48, 512), (30, 470), (0, 410, "c")]))
    pg.shape(spline([(10, 390, "c"), (80, 348), (112, 384), (80, 428), (10, 396, "c")]))
    pg.shape(circle(0, 392, 19))


@page("Moth")
def p_moth(pg):
    fore = spline([(25, 250, "c"), (200, 170), (380, 128), (452, 148, "c"), (442, 240), (362, 378),
                   (200, 430), (25, 400, "c")])
    hind = spline([(25, 380, "c"), (220, 420), (342, 520), (332, 642), (232, 702), (122, 642),
                   (25, 520, "c")])
    pg.shape(hind)
    pg.shape(circle(222, 562, 56), DETAIL)
    pg.shape(circle(222, 562, 30), DETAIL)
    pg.dot(222, 562, 11)
    pg.line(curve([(60, 460), (100, 560), (140, 640)]), DETAIL)
    pg.shape(fore)
    pg.clip(fore)
    pg.line(wave((150, 120), (140, 460), 12, 3), DETAIL)
    pg.line(wave((300, 100), (270, 460), 12, 3), DETAIL)
    pg.unclip()
    pg.shape(spline([(330, 230), (375, 250), (360, 300), (350, 262)]), DETAIL)
    pg.shape(circle(215, 300, 22), DETAIL)
    ant = curve([(14, 172), (60, 100), (150, 50)])
    pg.line(ant, DETAIL)
    for k in range(6, len(ant) - 2, 5):
        (x0, y0), (x1, y1) = ant[k - 1], ant[k + 1]
        ln = math.hypot(x1 - x0, y1 - y0)
        nx, ny = -(y1 - y0) / ln, (x1 - x0) / ln
        tx, ty = (x1 - x0) / ln, (y1 - y0) / ln
        x, y = ant[k]
        size = 14 * min(1.0, k / 20)
        pg.line([(x, y), (x + (nx + tx) * size, y + (ny + ty) * size)], FINE)
        pg.line([(x, y), (x + (-nx + tx) * size, y + (-ny + ty) * size)], FINE)
    abdomen = sym([(0, 350), (36, 372), (32, 560), (0, 630, "c")])
    pg.shape(abdomen)
    for y in (410, 460, 510, 560):
        pg.line([(0, y), (xat(abdomen, y), y)], DETAIL)
    pg.shape(sym([(0, 196), (40, 212), (50, 272), (42, 352), (0, 372)]))
    pg.shape(sym([(0, 158), (30, 166), (36, 194), (0, 212)]))
    pg.dot(22, 182, 7)


def tube(pts, r):
    """Closed outline of a round-ended tube of radius r along the polyline."""
    left, right = [], []
    n = len(pts)
    for k in range(n):
        p = pts[k]
        a = pts[max(0, k - 1)]
        b = pts[min(n - 1, k + 1)]
        dx, dy = b[0] - a[0], b[1] - a[1]
        ln = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / ln, dx / ln
        left.append((p[0] + nx * r, p[1] + ny * r))
        right.append((p[0] - nx * r, p[1] - ny * r))
    a0 = math.degrees(math.atan2(pts[1][1] - pts[0][1], pts[1][0] - pts[0][0]))
    a1 = math.degrees(math.atan2(pts[-1][1] - pts[-2][1], pts[-1][0] - pts[-2][0]))
    end = arc(pts[-1][0], pts[-1][1], r, r, a1 + 90, a1 - 90)
    start = arc(pts[0][0], pts[0][1], r, r, a0 - 90, a0 - 270)
    return left + end[1:-1] + list(reversed(right)) + start[1:-1]


def crenel(x0, x1, ytop, ybot, n, mh):
    """A wall from x0 to x1 whose top has n equal teeth and gaps (n odd: both ends are teeth)."""
    w = (x1 - x0) / n
    pts = [(x0, ybot), (x0, ytop)]
    for k in range(n):
        xa, xb = x0 + k * w, x0 + (k + 1) * w
        y = ytop if k % 2 == 0 else ytop + mh
        if k:
            pts.append((xa, y))
        pts.append((xb, y))
        if k < n - 1:
            pts.append((xb, ytop + mh if k % 2 == 0 else ytop))
    pts.append((x1, ybot))
    return pts


@page("Robot")
def p_robot(pg):
    pg.shape(rrect(48, 600, 126, 706, 10))
    pg.shape(rrect(30, 698, 168, 750, 18))
    pg.line([(48, 640), (126, 640)], DETAIL)
    arm = [(205, 380), (318, 465), (338, 565)]
    pg.shape(tube(arm, 24))
    pg.shape(circle(318, 465, 30))
    claw = arc(338, 598, 34, 34, 135, 405)
    pg.line(claw, LINE + 1)
    pg.shape(circle(338, 568, 16))
    pg.line([(0, 66), (0, 118)], LINE)
    pg.shape(circle(0, 58, 20))
    pg.shape(rrect(136, 168, 178, 250, 10))
    pg.shape(rrect(-150, 112, 150, 300, 34))
    pg.shape(circle(72, 192, 38))
    pg.shape(circle(72, 192, 18), DETAIL)
    pg.dot(72, 192, 8)
    pg.shape(rrect(-82, 240, 82, 276, 10))
    for x in (27, 54):
        pg.line([(x, 240), (x, 276)], DETAIL)
    pg.shape(rect(-42, 296, 42, 336))
    pg.line([(0, 316), (42, 316)], DETAIL)
    body = rrect(-215, 330, 215, 610, 28)
    pg.shape(body)
    pg.shape(rrect(-125, 378, 125, 528, 16), DETAIL)
    heart = sym([(0, 425, "c"), (18, 408), (40, 408), (52, 424), (46, 446), (0, 482, "c")])
    pg.shape(heart, DETAIL)
    pg.shape(circle(88, 420, 20), DETAIL)
    pg.line([(88, 420), (100, 408)], DETAIL)
    for x in (70, 104):
        pg.shape(circle(x, 490, 11), DETAIL)
    for x, y in ((190, 356), (190, 584), (0, 568)):
        pg.dot(x, y, 7)
    pg.line([(150, 560), (200, 560)], DETAIL)


@page("Lighthouse")
def p_lighthouse(pg):
    beam = [(70, 150), (470, 85), (470, 245), (70, 190)]
    pg.line(beam[:2], DETAIL)
    pg.line(beam[2:], DETAIL)
    pg.line(arc(380, 165, 30, 80, -90, 90), DETAIL)
    rocks = sym([(0, 650), (150, 652), (230, 685), (292, 722), (304, 748, "c"), (0, 748)])
    tower = sym([(0, 268), (82, 268, "c"), (136, 690, "c"), (0, 690)], step=2.0)
    pg.shape(tower)
    for y in (350, 440, 530, 620):
        x = xat(tower, y)
        pg.line(curve([(0, y + 12), (x * 0.6, y + 8), (x, y)]), LINE)
    door = sym([(0, 592), (30, 598), (42, 624, "c"), (42, 690, "c"), (0, 690)])
    pg.shape(door)
    pg.shape(rrect(30, 458, 58, 505, 12), DETAIL)
    pg.shape(rocks)
    pg.line(curve([(150, 690), (200, 700), (230, 730)]), DETAIL)
    pg.line(curve([(40, 700), (90, 715)]), DETAIL)
    pg.line(wave((0, 756), (482, 756), 5, 7), DETAIL)
    pg.line(wave((330, 738), (482, 738), 5, 3, 1.0), DETAIL)
    pg.shape(rect(-112, 206, 112, 242))
    for x in (28, 56, 84):
        pg.line([(x, 206), (x, 242)], DETAIL)
    pg.shape(rrect(-128, 238, 128, 268, 6))
    pg.shape(rect(-72, 128, 72, 208))
    pg.line([(38, 128), (38, 208)], DETAIL)
    pg.shape(circle(0, 168, 22), DETAIL)
    pg.shape(sym([(0, 68, "c"), (98, 134, "c"), (0, 134)]))
    pg.shape(circle(0, 56, 14))
    for x, y, s in ((380, 360, 1.0), (440, 440, 0.8), (320, 470, 0.7)):
        pg.line(arc(x - 18 * s, y, 18 * s, 12 * s, 200, 340), DETAIL)
        pg.line(arc(x + 18 * s, y, 18 * s, 12 * s, 200, 340), DETAIL)


def feather(pg, base, tip, width):
    bx, by = base
    tx, ty = tip
    dx, dy = tx - bx, ty - by
    ln = math.hypot(dx, dy)
    nx, ny = -dy / ln, dx / ln
    def at(t, o):
        return (bx + dx * t + nx * o, by + dy * t + ny * o)
    outline = spline([at(0, 0) + ("c",), at(0.3, width), at(0.7, width * 0.9), at(1, 0) + ("c",),
                      at(0.7, -width * 0.9), at(0.3, -width)])
    pg.shape(outline)
    pg.line([at(-0.05, 0), at(0.95, 0)], DETAIL)
    pg.clip(outline)
    for t in (0.3, 0.48, 0.66):
        pg.line([at(t, 0), at(t + 0.12, width * 0.8)], FINE)
        pg.line([at(t, 0), at(t + 0.12, -width * 0.8)], FINE)
    pg.unclip()


@page("Mask")
def p_mask(pg):
    feather(pg, (180, 300), (60, 60), 48)
    feather(pg, (250, 280), (250, 48), 50)
    feather(pg, (320, 260), (440, 90), 46)
    pg.shape(spline([(400, 300, "c"), (440, 400), (410, 500), (450, 600), (420, 700, "c"),
                     (400, 600), (372, 500), (390, 400)]))
    mask = sym([(0, 318), (120, 288), (260, 248), (442, 196, "c"), (432, 300), (382, 420),
                (282, 482), (180, 492), (90, 462), (0, 408)])
    pg.shape(mask)
    pg.line(inset(mask, 20), DETAIL, closed=True)
    eye = spline([(98, 372, "c"), (182, 322), (290, 338, "c"), (196, 402)])
    pg.shape(eye)
    pg.line(xform(eye, s=1.25, cx=192, cy=362), DETAIL, closed=True)
    pg.shape([(0, 326), (22, 352), (0, 378), (-22, 352)], DETAIL)
    for x, y in ((330, 300), (362, 340), (300, 420), (250, 450), (360, 260)):
        pg.dot(x, y, 6)
    pg.shape(circle(440, 300, 14))


@page("Lion")
def p_lion(pg):
    pg.shape(scallop(0, 405, 380, 320, 16, 30, 360 / 32))
    pg.shape(scallop(0, 410, 292, 262, 14, 18, 360 / 28), DETAIL)
    pg.shape(circle(185, 205, 56))
    pg.shape(circle(185, 210, 30), DETAIL)
    face = sym([(0, 210), (130, 220), (212, 300), (232, 420), (200, 530), (120, 600), (0, 625)])
    pg.shape(face)
    pg.line(arc(100, 335, 44, 24, 200, 320), LINE)
    eye = spline([(60, 378, "c"), (100, 350), (146, 372, "c"), (102, 398)])
    pg.shape(eye)
    pg.dot(102, 374, 14)
    pg.dot(106, 369, 5, ink=False)
    pg.shape(ellipse(44, 540, 52, 40))
    pg.shape(sym([(0, 452), (50, 450), (54, 466), (0, 510, "c")]))
    pg.line([(0, 508), (0, 535)], DETAIL)
    for x, y in ((34, 528), (60, 518), (64, 548)):
        pg.dot(x, y, 5)
    pg.line(curve([(0, 600), (30, 596), (50, 585)]), DETAIL)


@page("Castle")
def p_castle(pg):
    tower = crenel(250, 380, 250, 745, 5, 0)
    pg.shape(tower)
    pg.shape([(236, 256), (315, 90), (394, 256)])
    pg.line([(315, 90), (315, 42)], DETAIL)
    pg.shape([(315, 42), (372, 56), (315, 72)], DETAIL)
    for y in (340, 500):
        pg.shape(arc_window(315, y, 20, 40))
    wall = crenel(130, 262, 430, 745, 5, 30)
    pg.shape(wall)
    keep = crenel(-150, 150, 290, 745, 7, 34)
    pg.shape(keep)
    gate = sym([(0, 578), (46, 586), (74, 626, "c"), (74, 745, "c"), (0, 745)])
    pg.shape(gate)
    pg.clip(gate)
    for x in (22, 50):
        pg.line([(x, 560), (x, 745)], DETAIL)
    for y in (640, 690):
        pg.line([(0, y), (80, y)], DETAIL)
    pg.unclip()
    pg.shape(circle(0, 380, 30))
    pg.line([(0, 380), (30, 380)], DETAIL)
    pg.shape(arc_window(95, 470, 20, 44))
    pg.shape(arc_window(196, 540, 16, 36))
    for x, y in ((24, 430), (80, 580), (90, 680), (166, 630), (300, 410), (262, 600), (300, 690)):
        pg.line(rect(x, y, x + 40, y + 20), DETAIL, closed=True)
        pg.line(rect(x + 20, y + 20, x + 60, y + 40), DETAIL, closed=True)
    for y in (150, 205):
        xl, xr = 315 - (y - 90) * 79 / 166, 315 + (y - 90) * 79 / 166
        pg.line(curve([(xl, y), (315, y + 10), (xr, y)]), DETAIL)
    pg.line(curve([(0, 747), (200, 748), (482, 740)]), LINE)


def arc_window(cx, ytop, hw, h):
    """An arched window: round top, straight sides."""
    return arc(cx, ytop + hw, hw, hw, 180, 360)[:-1] + [(cx + hw, ytop + h), (cx - hw, ytop + h)]


@page("Face")
def p_face(pg):
    pg.shape(sym([(0, 55), (170, 70), (280, 170), (314, 340), (324, 520), (348, 620),
                  (372, 684, "c"), (322, 664), (290, 692, "c"), (248, 652), (0, 600)]))
    pg.shape(sym([(0, 610), (68, 600, "c"), (78, 680), (140, 706), (330, 735), (410, 762, "c"),
                  (0, 762)]))
    pg.line(curve([(0, 742), (80, 728), (150, 708)]), DETAIL)
    pg.shape(ellipse(220, 400, 26, 44))
    face = sym([(0, 130), (120, 140), (200, 210), (222, 360), (205, 480), (150, 575), (70, 625),
                (0, 635)])
    pg.shape(face)
    pg.shape(sym([(0, 140, "c"), (60, 162), (160, 205), (252, 250), (312, 322, "c"), (282, 170),
                  (170, 68), (0, 55)]))
    pg.line(curve([(12, 120), (110, 92), (200, 110)]), DETAIL)
    pg.line(curve([(40, 128), (150, 132), (250, 200)]), DETAIL)
    pg.line(curve([(300, 560), (320, 620), (340, 660)]), DETAIL)
    pg.line(curve([(240, 200), (285, 260), (300, 300)]), DETAIL)
    pg.line(curve([(290, 420), (300, 520), (325, 610)]), DETAIL)
    pg.line(curve([(55, 322), (105, 306), (155, 320)]), LINE)
    eye = spline([(48, 382, "c"), (100, 352), (152, 374, "c"), (100, 402)])
    pg.shape(eye, DETAIL)
    pg.clip(eye)
    pg.shape(circle(100, 378, 24), DETAIL)
    pg.unclip()
    pg.dot(100, 378, 11)
    pg.dot(106, 372, 4.5, ink=False)
    pg.line(curve([(48, 382), (100, 352), (152, 374)]), LINE)
    for t in ((140, 364, 156, 346), (150, 372, 170, 360)):
        pg.line([t[:2], t[2:]], DETAIL)
    pg.line(curve([(0, 494), (22, 490), (34, 474)]), DETAIL)
    pg.shape(sym([(0, 548, "c"), (28, 538), (74, 558, "c"), (40, 582), (0, 588)]))
    pg.line(curve([(0, 560), (40, 560), (70, 558)]), DETAIL)
    pg.shape(circle(150, 470, 26), FINE)
    pg.shape(circle(228, 462, 11), DETAIL)

# ---------------------------------------------------------------- main


def check(pg):
    """Complaints about a finished page: ink in the margins or nothing on the axis."""
    cov = pg.cov
    out = []
    if any(cov[:26 * W]) or any(cov[766 * W:]):
        out.append("ink in the top or bottom margin")
    if any(any(cov[j * W + 487:(j + 1) * W]) for j in range(H)):
        out.append("ink in the right margin")
    if not any(cov[j * W] for j in range(H)):
        out.append("nothing meets the axis")
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap.add_argument("--out", default=os.path.join(root, "assets", "pages"))
    ap.add_argument("--only", default="", help="comma-separated page numbers")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    only = {int(s) for s in args.only.split(",") if s}
    start = time.time()
    for idx, (title, fn) in enumerate(PAGES):
        if only and idx not in only:
            continue
        t0 = time.time()
        pg = Page()
        fn(pg)
        for problem in check(pg):
            print("page%02d: %s" % (idx, problem), file=sys.stderr)
        path = os.path.join(args.out, "page%02d.png" % idx)
        write_png(path, W, H, pg.rgba())
        print("page%02d %-12s %5.2fs %6d bytes" % (idx, title, time.time() - t0, os.path.getsize(path)))
    if not only:
        with open(os.path.join(args.out, "catalogue.toml"), "w") as f:
            f.write("# Drawing pages in play order; stage n uses entry n.\n"
                    "# Generated by tools/gen_pages.py.\n")
            for idx, (title, _) in enumerate(PAGES):
                f.write('\n[[stage]]\npage = "pages/page%02d.png"\ntitle = "%s"\n' % (idx, title))
    print("total %.1fs" % (time.time() - start))


if __name__ == "__main__":
    sys.exit(main())
