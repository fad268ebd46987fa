#!/usr/bin/env python3
"""Contact sheet of the drawing pages as the opened book shows them: the mirrored print
on the left of the spine, the drawing page on the right, so each subject is seen whole.

Standard library only.
Usage: preview_pages.py [--pages DIR] [--out FILE] [--shrink N] [--cols N] [--only N[,N...]]
"""

import argparse
import glob
import os
import re
import struct
import sys
import zlib


def read_png_grey(path):
    """Decode an 8-bit RGB/RGBA/grey PNG and return (width, height, rows of luminance bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s: not a PNG" % path)
    pos = 8
    idat = []
    width = height = ctype = None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        tag = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if tag == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or interlace or ctype not in (0, 2, 4, 6):
                raise ValueError("%s: unsupported PNG layout" % path)
        elif tag == b"IDAT":
            idat.append(body)
        elif tag == b"IEND":
            break
    bpp = {0: 1, 2: 3, 4: 2, 6: 4}[ctype]
    raw = zlib.decompress(b"".join(idat))
    stride = width * bpp
    prev = bytearray(stride)
    rows = []
    for y in range(height):
        ft = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if ft == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif ft == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif ft == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif ft == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = prev[i]
                c = prev[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        prev = line
        if ctype in (0, 4):
            rows.append(bytes(line[0::bpp]))
        else:
            # green alone stands for luminance well enough for near-grey line art
            rows.append(bytes(line[1::bpp]))
    return width, height, rows


def shrink(rows, width, k):
    """Box-filter downscale by the integer factor k."""
    out = []
    area = k * k
    for y in range(0, len(rows) - k + 1, k):
        acc = [sum(col) for col in zip(*rows[y:y + k])]
        out.append(bytes(sum(acc[x:x + k]) // area for x in range(0, width - k + 1, k)))
    return out


# 3x5 digits for the page labels
DIGITS = ["111101101101111", "010110010010111", "111001111100111", "111001111001111",
          "101101111001001", "111100111001111", "111100111101111", "111001001001001",
          "111101111101111", "111101111001111"]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--pages", default=os.path.join(root, "assets", "pages"))
    ap.add_argument("--out", default=os.path.join(root, "docs", "pages_preview.png"))
    ap.add_argument("--shrink", type=int, default=4, help="integer downscale factor")
    ap.add_argument("--cols", type=int, default=5)
    ap.add_argument("--only", default="", help="comma-separated page numbers")
    args = ap.parse_args()

    only = {int(s) for s in args.only.split(",") if s}
    files = []
    for path in sorted(glob.glob(os.path.join(args.pages, "page*.png"))):
        m = re.match(r"page(\d+)\.png$", os.path.basename(path))
        if m and (not only or int(m.group(1)) in only):
            files.append((int(m.group(1)), path))
    if not files:
        print("no pages found in %s" % args.pages, file=sys.stderr)
        return 1

    tiles = []
    for num, path in files:
        w, h, rows = read_png_grey(path)
        small = shrink(rows, w, args.shrink)
        tiles.append((num, small))
    tw = len(tiles[0][1][0])
    th = len(tiles[0][1])
    spine = 2
    gap = 10
    label = 16
    cell_w = 2 * tw + spine + gap
    cell_h = th + label + gap
    cols = min(args.cols, len(tiles))
    nrows = (len(tiles) + cols - 1) // cols
    sw = cols * cell_w + gap
    sh = nrows * cell_h + gap
    sheet = [bytearray(b"\xc8" * sw) for _ in range(sh)]

    for n, (num, small) in enumerate(tiles):
        ox = gap + (n % cols) * cell_w
        oy = gap + (n // cols) * cell_h
        # label: page number in 3x5 digits at scale 2
        text = "%02d" % num
        for d, ch in enumerate(text):
            bits = DIGITS[int(ch)]
            for by in range(5):
                for bx in range(3):
                    if bits[by * 3 + bx] == "1":
                        for yy in range(2):
                            row = sheet[oy + by * 2 + yy]
                            x = ox + d * 8 + bx * 2
                            row[x:x + 2] = b"\x00\x00"
        oy += label
        for y, line in enumerate(small):
            row = sheet[oy + y]
            row[ox:ox + tw] = line[::-1]  # the print: mirrored
            row[ox + tw:ox + tw + spine] = b"\x78" * spine
            row[ox + tw + spine:ox + 2 * tw + spine] = line

    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    raw = b"".join(b"\x00" + bytes(r) for r in sheet)

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF)

    with open(args.out, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", sw, sh, 8, 0, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    print("%s: %d pages, %dx%d" % (args.out, len(tiles), sw, sh))
    return 0


if __name__ == "__main__":
    sys.exit(main())
