#!/usr/bin/env python3
"""Draws the OK button's glyph, a green check mark, as a 16 x 16 pixel, 32 bits per pixel .ico
with a transparent background, stored compressed as PNG as the program's icon is.

Usage: make_glyph.py OUTPUT.ico
Computed point by point like the program's icon (make_icon.py writes the file).
"""
import math
import sys

from make_icon import png_ico, render

SIZE = 16
GREEN = (0, 140, 0)
EDGE = (0, 90, 0)  # a darker rim, so the mark stands out on a light or a dark face
# The mark: a short stroke down to the bottom point, a long one up to the right. The
# rightmost columns stay clear: the button puts its caption right beside the picture.
POINTS = [(1.5, 8.0), (4.8, 11.5), (11.0, 3.5)]
HALF_WIDTH = 1.5
RIM = 0.7


def distance_to_segment(x, y, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


def sample(x, y):
    d = min(distance_to_segment(x, y, POINTS[i], POINTS[i + 1]) for i in range(len(POINTS) - 1))
    if d <= HALF_WIDTH:
        return GREEN + (255,)
    if d <= HALF_WIDTH + RIM:
        return EDGE + (255,)
    return (0, 0, 0, 0)


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as out:
        out.write(png_ico(render(sample, SIZE, SIZE)))
