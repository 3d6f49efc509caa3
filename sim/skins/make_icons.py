#!/usr/bin/env python3
"""Draws the icons of the "uming_ink" skin: an open and a closed padlock and a bin, as 64 x 64 RGBA
PNG files with soft (anti-aliased) edges. Standard library only: shapes are sampled 4 x 4 per pixel
and written with zlib. Run it from anywhere; it writes next to itself, into uming_ink/."""

import math
import os
import struct
import zlib

SIZE = 64
SAMPLES = 4


def write_png(path, pixels):
    """pixels: SIZE rows of SIZE (r, g, b, a) tuples."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # no filter
        for r, g, b, a in row:
            raw.extend((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(chunk(b"IEND", b""))


def render(layers):
    """layers: (inside(x, y) -> bool, (r, g, b)) painted in order; x, y in 0..1."""
    pixels = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            colour = [0.0, 0.0, 0.0]
            alpha = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / SIZE
                    y = (py + (sy + 0.5) / SAMPLES) / SIZE
                    hit = None
                    for inside, rgb in layers:
                        if inside(x, y):
                            hit = rgb
                    if hit is not None:
                        for c in range(3):
                            colour[c] += hit[c]
                        alpha += 1.0
            count = SAMPLES * SAMPLES
            if alpha == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(int(round(c / alpha)) for c in colour) + (int(round(255 * alpha / count)),))
        pixels.append(row)
    return pixels


def rounded_rect(x0, y0, x1, y1, radius):
    def inside(x, y):
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return math.hypot(x - cx, y - cy) <= radius

    return inside


def arc_band(cx, cy, outer, inner, top_only=True):
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        return inner <= d <= outer and (not top_only or y <= cy)

    return inside


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) <= r


BRASS = (212, 170, 72)
BRASS_DARK = (120, 86, 28)
CRIMSON = (214, 64, 58)
CRIMSON_DARK = (110, 24, 22)


def padlock(closed):
    shackle_x = 0.5 if closed else 0.64
    legs = 0.5 if closed else 0.40
    layers = [
        (arc_band(shackle_x, 0.34, 0.22, 0.13), BRASS),
        (rect(shackle_x - 0.22, 0.34, shackle_x - 0.13, legs), BRASS),
        (rect(shackle_x + 0.13, 0.34, shackle_x + 0.22, 0.5), BRASS),
        (rounded_rect(0.16, 0.46, 0.84, 0.92, 0.08), BRASS),
        (disc(0.5, 0.63, 0.07), BRASS_DARK),
        (rect(0.47, 0.63, 0.53, 0.80), BRASS_DARK),
    ]
    return render(layers)


def bin_icon():
    def slanted_body(x, y):
        if not 0.30 <= y <= 0.92:
            return False
        inset = 0.20 + 0.06 * (y - 0.30) / 0.62
        return inset <= x <= 1.0 - inset

    layers = [
        (rounded_rect(0.38, 0.08, 0.62, 0.20, 0.04), CRIMSON),
        (rounded_rect(0.12, 0.16, 0.88, 0.26, 0.04), CRIMSON),
        (slanted_body, CRIMSON),
        (rect(0.35, 0.40, 0.41, 0.82), CRIMSON_DARK),
        (rect(0.47, 0.40, 0.53, 0.82), CRIMSON_DARK),
        (rect(0.59, 0.40, 0.65, 0.82), CRIMSON_DARK),
    ]
    return render(layers)


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "uming_ink")
    os.makedirs(folder, exist_ok=True)
    write_png(os.path.join(folder, "lock_open.png"), padlock(False))
    write_png(os.path.join(folder, "lock_closed.png"), padlock(True))
    write_png(os.path.join(folder, "bin.png"), bin_icon())


if __name__ == "__main__":
    main()
