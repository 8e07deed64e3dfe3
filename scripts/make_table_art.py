#!/usr/bin/env python3
"""Writes the table's felt to assets/table/felt.png: casino green with a soft
light in the middle, darker towards the edges, and a fine weave, with a thin
gold line around the card area. Drawn at half the canvas size (the window
scales it smoothly). Also the rounded, shaded buttons and boxes of the table and
the store, one file per look and size (screens/Theme.cpp picks them by the
control's size, so the sizes below must match the rectangles in
table/GamePlayLayout.cpp and store/StoreLayout.cpp). Standard library only;
deterministic."""
import math
import pathlib
import random
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import make_menu_art  # noqa: E402  (the rounded-card drawing and the PNG writer)

OUT = pathlib.Path(__file__).resolve().parent.parent / "assets" / "table"
W, H = 640, 360

# look: (fill, border, corner radius, gradient, sizes)
LOOKS = {
    "gold": ((238, 192, 74), (120, 80, 10), 14, 0.22,
             [(165, 64), (190, 58), (200, 60), (210, 60), (220, 62), (240, 60), (250, 68), (280, 60), (400, 90)]),
    "green": ((34, 120, 78), (238, 192, 74), 12, 0.22,
              [(130, 40), (130, 44), (170, 56), (190, 60), (220, 56), (400, 100), (50, 48)]),
    "grey": ((222, 216, 202), (120, 110, 90), 12, 0.16, [(190, 58), (190, 60), (210, 60), (220, 62), (86, 44)]),
    "ivory": ((250, 247, 236), (150, 110, 40), 22, 0.05,
              [(500, 260), (500, 420), (540, 300), (540, 340), (560, 344), (640, 300), (720, 320), (800, 500)]),
    "navy": ((22, 44, 118), (238, 192, 74), 16, 0.18, [(215, 290)]),
    "dark": ((8, 46, 30), (238, 192, 74), 26, 0.10, [(1000, 600)]),
    "cover": ((6, 24, 16), (90, 110, 90), 12, 0.0, [(400, 100)]),
    "tip": ((250, 247, 236), (190, 30, 36), 18, 0.04, [(1200, 326)]),
    "board": ((14, 24, 96), (238, 192, 74), 14, 0.0, [(1200, 266)]),
}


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

    make_menu_art.write_png(OUT / "felt.png", W, H, pixel, alpha=False)

    for look, (fill, border, radius, gradient, sizes) in LOOKS.items():
        for w, h in sizes:
            r = min(radius, h / 2 - 2)
            make_menu_art.write_png(OUT / f"{look}_{w}x{h}.png", w, h,
                                    make_menu_art.card(w, h, fill, border, r, gradient))


if __name__ == "__main__":
    main()
