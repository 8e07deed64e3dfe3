#!/usr/bin/env python3
"""Writes the desktop icon to packaging/icons/vantorel-N.png at the usual
freedesktop sizes: a felt-green rounded tile with a gold rim and two fanned
cards, a spade behind and a heart in front, drawn in the menu's colours with
anti-aliased edges. Standard library only; deterministic."""
import math
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import make_menu_art  # noqa: E402  (PNG writer, rounded rectangles, shading)

OUT = pathlib.Path(__file__).resolve().parent.parent / "packaging" / "icons"
SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)

FELT = (22, 96, 70)
GOLD = (246, 200, 60)
GOLD_DARK = (150, 104, 12)
IVORY = (250, 246, 234)
CARD_EDGE = (190, 170, 120)
RED = (186, 40, 58)
INK = (24, 24, 30)


def heart(px, py):
    """Signed distance to a heart with its tip at the origin, lobes up to y ~1.1 (unit scale)."""
    px = abs(px)
    if py + px > 1.0:
        return math.hypot(px - 0.25, py - 0.75) - math.sqrt(2.0) / 4.0
    a = math.hypot(px, py - 1.0)
    m = 0.5 * max(px + py, 0.0)
    b = math.hypot(px - m, py - m)
    return min(a, b) * (1 if px - py > 0 else -1)


def spade(px, py):
    """A heart upside down with a flared stem under it; centred like heart()."""
    body = heart(px, 1.05 - py)
    # The stem: a triangle from the middle of the body down to a wide foot.
    foot_y, top_y, half_foot = -0.32, 0.35, 0.28
    if py < foot_y or py > top_y:
        stem = min(abs(py - foot_y), abs(py - top_y)) + max(0.0, abs(px) - half_foot)
    else:
        half = half_foot * (top_y - py) / (top_y - foot_y) + 0.02
        stem = abs(px) - half
    return min(body, stem)


def rotate(x, y, cx, cy, degrees):
    a = math.radians(degrees)
    dx, dy = x - cx, y - cy
    return cx + dx * math.cos(a) + dy * math.sin(a), cy - dx * math.sin(a) + dy * math.cos(a)


def over(top, alpha, bottom):
    """Paints an opaque colour with coverage alpha over a straight-alpha RGBA pixel."""
    r, g, b, a = bottom
    out_a = alpha + a * (1 - alpha)
    if out_a <= 0:
        return (0.0, 0.0, 0.0, 0.0)
    mix = [(t * alpha + c * a * (1 - alpha)) / out_a for t, c in zip(top, (r, g, b))]
    return (*mix, out_a)


def icon(size):
    s = size / 512.0  # every length below is in 512-pixel units
    cover = lambda d: max(0.0, min(1.0, 0.5 - d))  # noqa: E731  (d in pixels, negative inside)
    tile = 480 * s
    margin = (size - tile) / 2
    card_w, card_h, card_r = 200 * s, 280 * s, 22 * s
    cards = (  # (centre x, centre y, tilt in degrees, pip offset, suit, colour)
        (196 * s, 262 * s, -16, -46 * s, spade, INK),
        (318 * s, 270 * s, 12, 0.0, heart, RED),
    )

    def pixel(x, y):
        col = (0.0, 0.0, 0.0, 0.0)
        d = make_menu_art.rounded_distance(x - margin, y - margin, tile, tile, 96 * s)
        if d < 0.5:
            rim = max(2.0, 18 * s)
            body = make_menu_art.shade(FELT, 1.12 - 0.24 * (y / size))
            edge = max(0.0, min(1.0, d + rim + 0.5))
            t = y / size
            rim_col = tuple(g * (1 - t) + k * t for g, k in zip(GOLD, GOLD_DARK))
            col = over(tuple(b * (1 - edge) + e * edge for b, e in zip(body, rim_col)), cover(d), col)
        for cx, cy, tilt, pip_dx, suit, ink in cards:
            u, v = rotate(x, y, cx, cy, tilt)
            d = make_menu_art.rounded_distance(u - (cx - card_w / 2), v - (cy - card_h / 2), card_w, card_h, card_r)
            if d > 0.5:
                continue
            edge = max(0.0, min(1.0, d + max(1.0, 5 * s) + 0.5))
            face = tuple(f * (1 - edge) + e * edge for f, e in zip(IVORY, CARD_EDGE))
            col = over(face, cover(d), col)
            # The pip, about 120 units tall, in the card's visible middle (y grows downwards on screen).
            scale = 100 * s
            pd = suit((u - cx - pip_dx) / scale, (cy + 0.55 * scale - v) / scale) * scale
            if pd < 0.5:
                col = over(ink, cover(pd), col)
        return (*col[:3], col[3] * 255)

    return pixel


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for size in SIZES:
        make_menu_art.write_png(OUT / f"vantorel-{size}.png", size, size, icon(size))
    print(f"wrote {len(SIZES)} icons to {OUT}")


if __name__ == "__main__":
    main()
