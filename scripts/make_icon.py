#!/usr/bin/env python3
"""Draws the program's icon, a stopwatch, as a 50 x 64 pixel, 32 bits per pixel .ico, the image
stored compressed as PNG (which Windows reads from Vista on: 1 KiB instead of 13).

Usage: make_icon.py OUTPUT.ico
The picture is computed here point by point (4 x 4 samples a pixel for smooth edges), so
nothing but Python is needed to redraw it.
"""
import math
import struct
import sys
import zlib

W, H = 50, 64
CX, CY, R = 25.0, 38.5, 22.5  # the watch's body

STEEL = (70, 78, 92)
FACE = (250, 250, 246)
TICK = (40, 44, 52)
HAND = (200, 30, 30)


def sample(x, y):
    """Colour (r, g, b, a) of the picture at point (x, y)."""
    dx, dy = x - CX, y - CY
    d = math.hypot(dx, dy)
    # Crown: a stem and a knob above the body, and a side button at 45 degrees.
    if 22 <= x <= 28 and 8 <= y <= 17:
        return STEEL + (255,)
    if 17 <= x <= 33 and 3 <= y <= 9:
        return STEEL + (255,)
    bx, by = x - (CX + 18), y - (CY - 18)
    if abs(bx + by) <= 4 and abs(bx - by) <= 9 and d > R - 1:
        return STEEL + (255,)
    if d > R:
        return (0, 0, 0, 0)
    if d > R - 4:
        return STEEL + (255,)
    # Hour marks.
    angle = math.degrees(math.atan2(dy, dx)) % 360
    if d > R - 8.5 and min(angle % 30, 30 - angle % 30) * math.pi / 180 * d < 1.1:
        return TICK + (255,)
    # The second hand, pointing at ten seconds past, and its hub.
    hand = math.radians(-90 + 60)
    hx, hy = math.cos(hand), math.sin(hand)
    along = dx * hx + dy * hy
    across = abs(-dx * hy + dy * hx)
    if (-3 <= along <= R - 7 and across <= 1.3) or d <= 2.6:
        return HAND + (255,)
    return FACE + (255,)


def render(sample=sample, width=W, height=H):
    """Rows of (r, g, b, a) pixels, top row first, each averaged over 4 x 4 samples."""
    rows = []
    n = 4
    for py in range(height):
        row = []
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(n):
                for sx in range(n):
                    r, g, b, a = sample(px + (sx + 0.5) / n, py + (sy + 0.5) / n)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            alpha = acc[3] / (n * n)
            if acc[3]:
                row.append(tuple(round(c / acc[3]) for c in acc[:3]) + (round(alpha),))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def png_ico(rows):
    """A .ico file with the one 32-bit image stored as a PNG file (RGBA, 8 bits a channel)."""
    H, W = len(rows), len(rows[0])
    raw = b"".join(b"\0" + b"".join(bytes(pixel) for pixel in row) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    image = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
             + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", W, H, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as out:
        out.write(png_ico(render()))
