#!/usr/bin/env python3
"""Writes the menu screens' button and panel pictures to assets/menu/: rounded
rectangles with a soft vertical gradient and a border, each at the exact size of
the control that shows it (the window stretches a picture to its rectangle), and
the leaderboard's medals and the preferences' switches. Standard library only; deterministic.

The sizes below must match the rectangles in screens/MainMenuLayout.cpp,
screens/LeaderboardLayout.cpp, store/FreeWheelLayout.cpp, screens/PreferencesLayout.cpp,
review/ReviewLayout.cpp
and the popups of screens/Theme.cpp (boxes and buttons)."""
import math
import pathlib
import struct
import zlib

OUT = pathlib.Path(__file__).resolve().parent.parent / "assets" / "menu"

# name: (width, height, fill, border, corner radius[, gradient from top to bottom])
CARDS = {
    "gold_400x72": (400, 72, (246, 200, 60), (150, 104, 12), 18),
    "light_400x72": (400, 72, (250, 246, 234), (190, 170, 120), 18),
    "gold_84x64": (84, 64, (246, 200, 60), (150, 104, 12), 16),
    "gold_320x110": (320, 110, (246, 200, 60), (150, 104, 12), 24),
    "light_260x72": (260, 72, (250, 246, 234), (190, 170, 120), 18),
    "light_150x56": (150, 56, (250, 246, 234), (190, 170, 120), 14),
    "crimson_260x72": (260, 72, (186, 40, 58), (110, 20, 30), 18),
    "facebook_300x64": (300, 64, (59, 89, 152), (30, 50, 100), 16),
    "grey_180x56": (180, 56, (80, 80, 80), (40, 40, 40), 14),
    "credit_330x56": (330, 56, (4, 30, 22), (246, 200, 60), 28),
    "glow_900x520": (900, 520, (22, 96, 70), (30, 110, 80), 36, 0.10),
    "board_800x524": (800, 524, (250, 246, 234), (150, 104, 12), 22, 0.04),
    "row_772x54": (772, 54, (255, 252, 240), (220, 206, 170), 12),
    # The upright layouts' boards and panels.
    "board_680x700": (680, 700, (250, 246, 234), (150, 104, 12), 22, 0.04),
    "panel_680x1090": (680, 1090, (22, 96, 70), (30, 110, 80), 30, 0.10),
    "panel_800x580": (800, 580, (22, 96, 70), (30, 110, 80), 30, 0.10),
    # The review screen's replay and scope buttons.
    "light_150x40": (150, 40, (250, 246, 234), (190, 170, 120), 12),
    "light_240x56": (240, 56, (250, 246, 234), (190, 170, 120), 14),
    # Popups: navy boxes with a gold rim, gold and light buttons.
    "popup_800x500": (800, 500, (26, 54, 98), (246, 200, 60), 28, 0.12),
    "popup_600x380": (600, 380, (26, 54, 98), (246, 200, 60), 26, 0.12),
    "popup_680x580": (680, 580, (26, 54, 98), (246, 200, 60), 28, 0.12),
    "gold_260x80": (260, 80, (246, 200, 60), (150, 104, 12), 18),
    "gold_220x80": (220, 80, (246, 200, 60), (150, 104, 12), 18),
    "light_260x80": (260, 80, (250, 246, 234), (190, 170, 120), 18),
    "light_220x80": (220, 80, (250, 246, 234), (190, 170, 120), 18),
}

# name: (width, height, on)
SWITCHES = {"switch_on_180x84": (180, 84, True), "switch_off_180x84": (180, 84, False)}

MEDALS = {"medal_gold": (240, 190, 40), "medal_silver": (196, 202, 210), "medal_bronze": (205, 132, 72)}


def clamp(v):
    return max(0, min(255, int(round(v))))


def write_png(path, w, h, pixel, alpha=True):
    """An 8-bit PNG of pixel(x, y) at each pixel's centre: RGBA, or RGB without alpha."""
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            rows += bytes(clamp(c) for c in pixel(x + 0.5, y + 0.5))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6 if alpha else 2, 0, 0, 0))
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


def switch(w, h, on):
    """A pill-shaped on/off switch: green with the knob on the right, or grey with it on the left."""
    track = (52, 168, 84) if on else (96, 100, 108)
    edge = (20, 90, 40) if on else (50, 52, 58)
    body = card(w, h, track, edge, h / 2, 0.25, 3)
    r = h / 2 - 8
    kx = w - h / 2 if on else h / 2
    ky = h / 2

    def pixel(x, y):
        base = body(x, y)
        d = math.hypot(x - kx, y - ky)
        # The knob's soft shadow, then the knob itself.
        shadow = max(0.0, min(1.0, (r + 4 - math.hypot(x - kx, y - ky - 2)) / 4)) * 0.35
        a = max(0.0, min(1.0, r - d + 0.5))
        if base[3] == 0 and a == 0:
            return base
        col = tuple(c * (1 - shadow) for c in base[:3])
        knob = shade((250, 248, 240), 1.05 - 0.12 * (y - (ky - r)) / (2 * r))
        ring = max(0.0, min(1.0, d - (r - 1.5) + 0.5))
        knob = tuple(k * (1 - ring) + e * ring for k, e in zip(knob, (170, 170, 160)))
        col = tuple(c * (1 - a) + k * a for c, k in zip(col, knob))
        return (*col, max(base[3], a * 255))

    return pixel


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, (w, h, fill, border, radius, *gradient) in CARDS.items():
        write_png(OUT / f"{name}.png", w, h, card(w, h, fill, border, radius, *gradient))
    for name, fill in MEDALS.items():
        write_png(OUT / f"{name}.png", 44, 44, medal(fill))
    for name, (w, h, on) in SWITCHES.items():
        write_png(OUT / f"{name}.png", w, h, switch(w, h, on))


if __name__ == "__main__":
    main()
