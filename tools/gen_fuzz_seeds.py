#!/usr/bin/env python3
"""Writes the committed seed inputs of the fuzz targets (tests/fuzz/seeds/<target>/)."""
import base64
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SEEDS = os.path.join(ROOT, "tests", "fuzz", "seeds")


def put(target, name, data):
    folder = os.path.join(SEEDS, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def png(width, height, color_type, depth, rows, interlace=0, extra=b""):
    ihdr = struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, interlace)
    raw = b"".join(b"\0" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra + chunk(b"IDAT", zlib.compress(raw)) +
            chunk(b"IEND", b""))


def color_stream(r, g, b):
    lib = b"GameCodeLibrary, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"
    out = bytes([0]) + struct.pack("<iiii", 1, -1, 1, 0)
    out += bytes([12]) + struct.pack("<i", 2) + bytes([len(lib)]) + lib
    name = b"BexoUtil+ColorStruct"
    out += bytes([5]) + struct.pack("<i", 1) + bytes([len(name)]) + name + struct.pack("<i", 3)
    for m in (b"r", b"g", b"b"):
        out += bytes([len(m)]) + m
    out += bytes([0, 0, 0]) + bytes([11, 11, 11]) + struct.pack("<i", 2)
    out += struct.pack("<fff", r, g, b) + bytes([11])
    return out


def main():
    # Base64
    for i, text in enumerate(["", "TWFu", "TWE=", "TQ==", "TR==", "TQ=", "T===", "TWFu\n", "A+/=",
                              base64.b64encode(color_stream(1, 0.5, 0.25)).decode()]):
        put("base64", "seed%02d" % i, text)

    # Stored colors: the real stream, and cut or bent copies of it
    good = color_stream(1, 0.5, 0.25)
    assert len(good) == 152
    put("color", "red_half_quarter", good)
    put("color", "black", color_stream(0, 0, 0))
    put("color", "truncated", good[:100])
    put("color", "no_end", good[:-1])
    put("color", "wrong_class", good.replace(b"ColorStruct", b"ColorStrucX"))
    put("color", "empty", b"")

    # Pictures: first byte 1 = PNG bytes follow, 0 = the stored text follows
    rgba = png(2, 2, 6, 8, [b"\xff\0\0\xff\0\xff\0\x80", b"\0\0\xff\xff\xff\xff\xff\0"])
    put("picture", "rgba_2x2", b"\1" + rgba)
    put("picture", "gray_3x1", b"\1" + png(3, 1, 0, 8, [b"\0\x80\xff"]))
    put("picture", "gray16_1x1", b"\1" + png(1, 1, 0, 16, [b"\x12\x34"]))
    put("picture", "rgb_1x2", b"\1" + png(1, 2, 2, 8, [b"\1\2\3", b"\4\5\6"]))
    put("picture", "gray_alpha_1x1", b"\1" + png(1, 1, 4, 8, [b"\x40\x80"]))
    put("picture", "palette_2x1", b"\1" + png(2, 1, 3, 8, [b"\0\1"],
                                              extra=chunk(b"PLTE", b"\xff\0\0\0\xff\0") +
                                              chunk(b"tRNS", b"\x80")))
    put("picture", "palette_1bit_8x1", b"\1" + png(8, 1, 3, 1, [b"\xa5"], extra=chunk(b"PLTE", b"\0\0\0\xff\xff\xff")))
    put("picture", "interlaced_1x1", b"\1" + png(1, 1, 6, 8, [b"\x10\x20\x30\x40"], interlace=1))
    put("picture", "stored_text", b"\0" + base64.b64encode(rgba))
    put("picture", "stored_not_base64", b"\0" + b"not a picture")
    put("picture", "truncated_png", b"\1" + rgba[:40])

    # Designer data
    with open(os.path.join(ROOT, "assets", "game.toml"), "rb") as f:
        put("gamedata", "game_toml", f.read())
    put("gamedata", "page_huge", "[page]\nwidth = 1e300\nheight = 792\n")
    put("gamedata", "page_wraps", "[page]\nwidth = 4294967808.0\nheight = -4294966784\n")
    put("gamedata", "brushes", "[[brush]]\npaint_radius = 0.3\nhandle_color = [1, 0.5, 0.2]\n"
                               "[[brush]]\nhardness = inf\n[remote]\ndefault_control_var = 9223372036854775807\n")
    put("gamedata", "stages", "[[stage]]\npage = \"pages/page00.png\"\ntitle = \"Butterfly\"\n"
                              "[[stage]]\ntitle = \"no page\"\n")

    # Settings
    with open(os.path.join(ROOT, "assets", "settings.toml"), "rb") as f:
        put("settings", "defaults", f.read())
    put("settings", "wrong_types", "[ads]\nsdk_key = 5\n[dev]\nreset = \"yes\"\n[sound]\nenabled = 1e300\n")
    put("settings", "unknown", "[nothing]\nhere = 1\ntop = [1, 2]\n")

    # Remote values: key, 0, value, 0, ...
    put("remote", "both", b"ZR_Control_Test\0" b"1\0" b"ZR_Brush_Point\0" b"0.85")
    put("remote", "odd", b"ZR_Control_Test\0" b"1e999\0" b"ZR_Brush_Point\0" b"nan\0" b"x\0")
    put("remote", "document", '{"ZR_Control_Test": 1, "ZR_Brush_Point": 0.85, "other": [1, {"a": "b\\u00e9"}], '
                              '"s": "x", "t": true, "n": null, "e": -1.5e-3}')
    put("remote", "ints", b"ZR_Control_Test\0" b"-2147483649\0" b"ZR_Brush_Point\0" b"+1")


if __name__ == "__main__":
    main()
