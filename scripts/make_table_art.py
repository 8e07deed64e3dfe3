#!/usr/bin/env python3
"""Writes the table's felt to assets/table/felt.png: casino green with a soft
light in the middle, darker towards the edges, and a fine weave, with a thin
gold line around the card area. Drawn at half the canvas size (the window
scales it smoothly). Standard library only; deterministic."""
import math
import pathlib
import random
import struct
import zlib

OUT = pathlib.Path(__file__).resolve().parent.parent / "assets" / "table"
W, H = 640, 360


def write_png(path, w, h, pixel):
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            rows += bytes(max(0, min(255, int(round(c)))) for c in pixel(x + 0.5, y + 0.5))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    path.write_bytes(png)


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    rng = random.Random(5)
    grain = [[rng.uniform(-1, 1) for _ in range(W)] for _ in range(H)]
    # Around the card area (canvas 164..1116 x 362..618), as an ellipse in half-size pixels.
    cx, cy, rx, ry = 320, 245, 238, 64

    def pixel(x, y):
        dx, dy = (x - W / 2) / (W / 2), (y - H * 0.62) / (H * 0.75)
        light = max(0.0, 1.0 - 0.55 * (dx * dx + dy * dy))
        weave = 0.5 * math.sin(x * 2.1) * math.sin(y * 2.1) + grain[int(y)][int(x)] * 0.9
        base = (10 + 14 * light, 62 + 52 * light, 38 + 30 * light)
        r, g, b = (c + weave * 2.2 for c in base)
        e = math.hypot((x - cx) / rx, (y - cy) / ry)
        edge = abs(e - 1.0) * min(rx, ry)
        if edge < 1.2:  # the gold line, anti-aliased
            t = 1.0 - edge / 1.2
            r, g, b = (r + (v - r) * t * 0.55 for r, v in ((r, 214), (g, 176), (b, 74)))
        return r, g, b

    write_png(OUT / "felt.png", W, H, pixel)


if __name__ == "__main__":
    main()
