#!/usr/bin/env python3
"""Synthesizes the three table sounds into assets/sounds/ (16-bit mono WAV).

Deterministic: the same script always writes the same files, so the WAVs are
committed and the build never runs this. Standard library only.
"""
import math
import os
import random
import struct
import wave

RATE = 22050
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "assets", "sounds")


def write(name, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.85 * 32767 / peak
    frames = b"".join(struct.pack("<h", int(round(s * scale))) for s in samples)
    with wave.open(os.path.join(OUT, name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def card_flip():
    # A short snap: band-limited noise with a fast attack and decay, plus a
    # low thump as the card lands.
    rng = random.Random(7)
    n = int(0.09 * RATE)
    out, lp, hp_prev, hp = [], 0.0, 0.0, 0.0
    for i in range(n):
        t = i / RATE
        noise = rng.uniform(-1, 1)
        lp += 0.35 * (noise - lp)
        hp = 0.9 * (hp + lp - hp_prev)
        hp_prev = lp
        env = min(1.0, t / 0.002) * math.exp(-t / 0.018)
        thump = 0.35 * math.sin(2 * math.pi * 140 * t) * math.exp(-t / 0.03)
        out.append(hp * env + thump)
    return out


def beep():
    # Two quick rising tones: a paying hand has been dealt.
    out = []
    for freq, dur in ((880.0, 0.09), (1318.5, 0.14)):
        n = int(dur * RATE)
        for i in range(n):
            t = i / RATE
            env = min(1.0, t / 0.004) * min(1.0, (dur - t) / 0.03)
            out.append(env * (math.sin(2 * math.pi * freq * t) + 0.2 * math.sin(4 * math.pi * freq * t)))
    return out


def coins_drop():
    # Coins landing on a tray: metallic pings with inharmonic partials, at
    # irregular but fixed times, each ringing out.
    rng = random.Random(11)
    total = int(1.1 * RATE)
    out = [0.0] * total
    start = 0.0
    for k in range(9):
        base = rng.uniform(2400, 3600)
        amp = 1.0 - k * 0.07
        first = int(start * RATE)
        for i in range(first, total):
            t = (i - first) / RATE
            env = math.exp(-t / 0.09)
            if env < 1e-3:
                break
            s = (math.sin(2 * math.pi * base * t) + 0.6 * math.sin(2 * math.pi * base * 2.76 * t)
                 + 0.3 * math.sin(2 * math.pi * base * 5.4 * t))
            out[i] += amp * env * s
        start += rng.uniform(0.05, 0.12)
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    write("card_flip.wav", card_flip())
    write("beep.wav", beep())
    write("coins_drop.wav", coins_drop())


if __name__ == "__main__":
    main()
