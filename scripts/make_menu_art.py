#!/usr/bin/env python3
"""Writes the menu screens' button and panel pictures to assets/menu/: rounded
rectangles with a soft vertical gradient and a border, each at the exact size of
the control that shows it (the window stretches a picture to its rectangle), and
the leaderboard's medals. Standard library only; deterministic.

The sizes below must match the rectangles in screens/MainMenuLayout.cpp,
screens/LeaderboardLayout.cpp and store/FreeWheelLayout.cpp."""
import math
import pathlib
import struct
import zlib

OUT = pathlib.Path(__file__).resolve().parent.parent / "assets" / "menu"

# name: (width, height, fill, border, corner radius[, gradient from top to bottom])
CARDS = {
    "gold_400x84": (400, 84, (246, 200, 60), (150, 104, 12), 18),
    "gold_84x64": (84, 64, (246, 200, 60), (150, 104, 12), 16),
    "gold_320x110": (320, 110, (246, 200, 60), (150, 104, 12), 24),
    "light_260x84": (260, 84, (250, 246, 234), (190, 170, 120), 18),
    "light_150x56": (150, 56, (250, 246, 234), (190, 170, 120), 14),
    "crimson_260x84": (260, 84, (186, 40, 58), (110, 20, 30), 18),
    "facebook_300x64": (300, 64, (59, 89, 152), (30, 50, 100), 16),
    "grey_180x56": (180, 56, (80, 80, 80), (40, 40, 40), 14),
    "credit_330x56": (330, 56, (4, 30, 22), (246, 200, 60), 28),
    "glow_900x520": (900, 520, (22, 96, 70), (30, 110, 80), 36, 0.10),
    "board_800x524": (800, 524, (250, 246, 234), (150, 104, 12), 22, 0.04),
    "row_772x54": (772, 54, (255, 252, 240), (220, 206, 170), 12),
}

MEDALS = {"medal_gold": (240, 190, 40), "medal_silver": (196, 202, 210), "medal_bronze": (205, 132, 72)}


def clamp(v):
    return max(0, min(255, int(round(v))))


def write_png(path, w, h, pixel):
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            rows += bytes(clamp(c) for c in pixel(x + 0.5, y + 0.5))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    path.write_bytes(png)


def rounded_distance(x, y, w, h, r):
    """Signed distance to a rounded rectangle filling w x h (negative inside)."""
    qx = abs(x - w / 2) - (w / 2 - r)
    qy = abs(y - h / 2) - (h / 2 - r)
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - r


def shade(c, k):
    return tuple(v * k if k < 1 else v + (255 - v) * (k - 1) for v in c)


def card(w, h, fill, border, radius, gradient=0.20, border_width=2.5):
    def pixel(x, y):
        d = rounded_distance(x, y, w, h, radius)
        alpha = max(0.0, min(1.0, 0.5 - d))
        if alpha == 0:
            return (0, 0, 0, 0)
        t = y / h
        body = shade(fill, 1 + gradient / 2 - gradient * t)  # lighter at the top
        # A thin gloss line just inside the top edge.
        if 2.5 < y < 5 and d < -border_width:
            body = shade(body, 1.25)
        edge = max(0.0, min(1.0, d + border_width + 0.5))
        col = tuple(b * (1 - edge) + e * edge for b, e in zip(body, border))
        return (*col, alpha * 255)

    return pixel


def medal(fill, size=44):
    c = size / 2
    R = size / 2 - 1.5

    def pixel(x, y):
        dx, dy = x - c, y - c
        d = math.hypot(dx, dy)
        alpha = max(0.0, min(1.0, R - d + 0.5))
        if alpha == 0:
            return (0, 0, 0, 0)
        light = 0.5 + 0.5 * (-dx - dy) / (d * 1.4142 + 1e-6) if d > 0 else 1
        body = shade(fill, 0.85 + 0.35 * light)
        ring = max(0.0, min(1.0, d - (R - 3) + 0.5))
        col = tuple(b * (1 - ring) + e * ring for b, e in zip(body, shade(fill, 0.6)))
        return (*col, alpha * 255)

    return pixel


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, (w, h, fill, border, radius, *gradient) in CARDS.items():
        write_png(OUT / f"{name}.png", w, h, card(w, h, fill, border, radius, *gradient))
    for name, fill in MEDALS.items():
        write_png(OUT / f"{name}.png", 44, 44, medal(fill))


if __name__ == "__main__":
    main()
