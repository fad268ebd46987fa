#!/usr/bin/env python3
"""Draws the pictures of the palette, the color store, the notice banner and the stage-0 hints:
assets/store/*.png. The price coin and the highlight rays are the gallery's (assets/ui).

Shapes and the PNG writer come from gen_ui_art.py. Standard library only; the output is
byte-for-byte reproducible.
Usage: gen_store_art.py [--out DIR]
"""

import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_ui_art import (WHITE, Icon, circle, hexc, polygon, rbox, ring, rounded, segment, star,  # noqa: E402
                        subtract, union, write_png)

SKIN, SKIN_SHADE, OUTLINE = hexc(0xFFD7B0), hexc(0xF2B98A), hexc(0x5A3A26)


def rotated(f, cx, cy, degrees):
    """The shape f turned about (cx, cy) by degrees (clockwise on screen)."""
    a = math.radians(degrees)
    ca, sa = math.cos(a), math.sin(a)

    def g(x, y):
        dx, dy = x - cx, y - cy
        return f(cx + dx * ca + dy * sa, cy - dx * sa + dy * ca)
    return g


def hand_shape():
    """A hand pointing straight up with its index finger, fingertip at (96, 40), in 192 x 300."""
    index = segment(96, 58, 96, 168, 19)
    palm = rbox(110, 205, 50, 52, 26)
    knuckles = union(segment(128, 160, 128, 178, 17), segment(152, 168, 152, 188, 15),
                     segment(170, 182, 170, 200, 13))
    thumb = segment(62, 212, 76, 178, 16)
    wrist = rbox(114, 262, 40, 24, 10)
    return union(index, palm, knuckles, thumb, wrist)


def hand(press):
    w, h = 256, 320
    ic = Icon(w, h)
    # Turned a little so that the hand comes from the lower right; the fingertip ends at (60, 60).
    base = rotated(hand_shape(), 96, 40, -28)
    shape = lambda x, y: base(x + 36, y - 20)  # noqa: E731
    if press:
        # Rings where the finger presses: hold here.
        ic.draw(ring(60, 60, 30, 4), hexc(0x2F7DE1), alpha=0.9)
        ic.draw(ring(60, 60, 48, 3), hexc(0x2F7DE1), alpha=0.5)
    ic.draw(rounded(shape, 6), OUTLINE)
    ic.draw(shape, SKIN, shade=lambda x, y: 1.0 - 0.12 * (y / h))
    # The crease of the folded fingers and the nail of the pointing one.
    nail = rotated(rbox(96, 62, 10, 13, 7), 96, 40, -28)
    ic.draw(lambda x, y: nail(x + 36, y - 20), hexc(0xFFF1E4))
    crease = rotated(segment(120, 186, 176, 210, 2.2), 96, 40, -28)
    ic.draw(lambda x, y: crease(x + 36, y - 20), SKIN_SHADE)
    return ic


def check():
    ic = Icon(128, 128)
    mark = union(segment(28, 66, 54, 92, 11), segment(54, 92, 102, 36, 11))
    ic.draw(rounded(mark, 4), hexc(0x2E8B57))
    ic.draw(mark, WHITE)
    return ic


def close():
    ic = Icon(96, 96)
    ic.draw(union(segment(26, 26, 70, 70, 9), segment(70, 26, 26, 70, 9)), WHITE)
    return ic


def shop():
    """An artist's palette: a round board with a thumb hole and dabs of paint."""
    s = 128
    ic = Icon(s, s)
    board = subtract(lambda x, y: math.hypot((x - 64) / 1.12, y - 62) - 50, circle(90, 84, 12))
    ic.draw(board, WHITE)
    for (x, y, c) in [(38, 48, 0xE94B5A), (60, 34, 0xFDD442), (86, 40, 0x4A7BE0), (36, 76, 0x5CC26F)]:
        ic.draw(circle(x, y, 9), hexc(c))
    return ic


def banner():
    w, h = 880, 240
    ic = Icon(w, h)
    band, dark, fold = hexc(0x5B5BD6), hexc(0x3C3CA8), hexc(0x28287A)
    ic.draw(polygon([(8, 70), (130, 70), (130, 200), (8, 200), (52, 135)]), dark)
    ic.draw(polygon([(872, 70), (750, 70), (750, 200), (872, 200), (828, 135)]), dark)
    ic.draw(polygon([(90, 180), (130, 200), (130, 180)]), fold)
    ic.draw(polygon([(790, 180), (750, 200), (750, 180)]), fold)
    ic.draw(rbox(w / 2, 110, 340, 76, 22), band, shade=lambda x, y: 1.15 - 0.35 * (y / h))
    ic.draw(rbox(w / 2, 110, 326, 62, 16), hexc(0x7272E6), alpha=0.35)
    return ic


def glow_ring():
    s = 200
    ic = Icon(s, s)
    c = s / 2
    ic.draw(ring(c, c, 80, 13), WHITE, alpha=0.35)
    ic.draw(ring(c, c, 80, 7), WHITE)
    return ic


def gift_star():
    s = 128
    ic = Icon(s, s)
    ic.draw(rounded(rounded(star(64, 66, 54, 24, 5), 4), 4), hexc(0xB7791F))
    ic.draw(rounded(star(64, 66, 54, 24, 5), 4), hexc(0xF7C948), shade=lambda x, y: 1.1 - 0.25 * (y / s))
    return ic


PICTURES = {
    "hand_hold": lambda: hand(True),
    "hand_draw": lambda: hand(False),
    "check": check,
    "close": close,
    "shop": shop,
    "banner": banner,
    "ring": glow_ring,
    "star": gift_star,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(here, "..", "assets", "store"))
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, make in PICTURES.items():
        write_png(os.path.join(args.out, name + ".png"), make())
        print("wrote", name + ".png")


if __name__ == "__main__":
    main()
