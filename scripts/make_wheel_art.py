#!/usr/bin/env python3
"""Writes the prize wheel's decorations to assets/wheel/: a gold rim with marquee
bulbs, a hub and a pointer, as RGBA PNGs drawn with anti-aliased edges.
Standard library only; deterministic."""
import math
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from make_menu_art import write_png  # noqa: E402  (the PNG writer)

OUT = pathlib.Path(__file__).resolve().parent.parent / "assets" / "wheel"


def cover(d):
    """Coverage of a pixel whose centre is d pixels inside an edge (negative: outside)."""
    return max(0.0, min(1.0, d + 0.5))


def over(top, bottom):
    """Porter-Duff 'over' of two straight-alpha colours (alpha 0..1)."""
    tr, tg, tb, ta = top
    br, bg, bb, ba = bottom
    a = ta + ba * (1 - ta)
    if a <= 0:
        return (0, 0, 0, 0)
    mix = lambda t, b: (t * ta + b * ba * (1 - ta)) / a
    return (mix(tr, br), mix(tg, bg), mix(tb, bb), a)


def gold(t):
    """Gold shading, t from 0 (dark) to 1 (light)."""
    return (150 + 105 * t, 100 + 110 * t, 20 + 70 * t)


def rim(size=560, inner=254, outer=280, bulbs=16):
    c = size / 2
    bulb_r, bulb_at = 7.0, (inner + outer) / 2

    def pixel(x, y):
        dx, dy = x - c, y - c
        d = math.hypot(dx, dy)
        col = (0, 0, 0, 0)
        a = cover(outer - d) * cover(d - inner)
        if a > 0:
            # Light from the top left, a darker groove in the middle of the band.
            light = 0.5 + 0.5 * (-dx - dy) / (d * 1.4142 + 1e-6)
            groove = abs(d - bulb_at) / ((outer - inner) / 2)
            r, g, b = gold(0.35 + 0.45 * light * (0.4 + 0.6 * groove))
            col = (r, g, b, a)
            # A thin dark line at both edges.
            edge = max(cover(inner + 1.5 - d), cover(d - (outer - 1.5)))
            col = over((90, 60, 10, edge * a), col)
        for i in range(bulbs):
            ang = 2 * math.pi * i / bulbs
            bx, by = c + bulb_at * math.sin(ang), c - bulb_at * math.cos(ang)
            bd = math.hypot(x - bx, y - by)
            if bd < bulb_r + 4:
                glow = max(0.0, 1 - bd / (bulb_r + 4)) * 0.5
                col = over((255, 240, 170, glow), col)
                lit = (255, 252, 230) if i % 2 == 0 else (255, 214, 90)
                col = over((*lit, cover(bulb_r - bd)), col)
        return (col[0], col[1], col[2], col[3] * 255)

    return pixel


def hub(size=76):
    c = size / 2
    R = size / 2 - 2

    def pixel(x, y):
        dx, dy = x - c, y - c
        d = math.hypot(dx, dy)
        light = 0.5 + 0.5 * (-dx - dy) / (d * 1.4142 + 1e-6) if d > 0 else 1
        r, g, b = gold(0.3 + 0.6 * light)
        col = (r, g, b, cover(R - d))
        col = over((90, 60, 10, cover(R - d) * cover(d - (R - 2.5))), col)
        col = over((120, 24, 36, cover(R * 0.42 - d)), col)
        return (col[0], col[1], col[2], col[3] * 255)

    return pixel


def pointer(w=72, h=72):
    # A downward triangle with its tip at the bottom middle.
    ax, ay, bx, by, tx, ty = 4.0, 4.0, w - 4.0, 4.0, w / 2, h - 4.0

    def inside(x, y):
        """Distance to the nearest edge, positive inside the triangle."""
        def side(px, py, qx, qy, ox, oy):
            nx, ny = qy - py, px - qx
            n = math.hypot(nx, ny)
            s = 1 if (ox - px) * nx + (oy - py) * ny > 0 else -1
            return s * ((x - px) * nx + (y - py) * ny) / n

        return min(side(ax, ay, bx, by, tx, ty), side(bx, by, tx, ty, ax, ay), side(tx, ty, ax, ay, bx, by))

    def pixel(x, y):
        d = inside(x, y)
        body = cover(d)
        shade = y / h
        r, g, b = gold(0.9 - 0.5 * shade)
        col = (r, g, b, body)
        col = over((80, 50, 8, body * cover(2.5 - d)), col)
        return (col[0], col[1], col[2], col[3] * 255)

    return pixel


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    write_png(OUT / "rim.png", 560, 560, rim())
    write_png(OUT / "hub.png", 76, 76, hub())
    write_png(OUT / "pointer.png", 72, 72, pointer())


if __name__ == "__main__":
    main()
