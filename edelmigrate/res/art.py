#!/usr/bin/env python3
"""Draws the conversion library's icon: two sheets with an arrow from the
old one to the new one.

Run from this folder: python3 art.py  (writes the file next to it).
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake"))
from pixelart import ico  # noqa: E402

CLEAR = (0, 0, 0, 0)


def picture(u, v):
    # Arrow from the left sheet to the right one.
    if 0.38 <= u <= 0.62 and 0.45 <= v <= 0.55:
        return (0, 128, 0, 255)
    if 0.55 <= u <= 0.7 and abs(v - 0.5) <= (0.7 - u) * 1.2:
        return (0, 128, 0, 255)
    for x0, y0, colour in ((0.05, 0.15, (200, 200, 200)), (0.6, 0.15, (255, 255, 255))):
        x1, y1 = x0 + 0.35, y0 + 0.7
        if x0 <= u <= x1 and y0 <= v <= y1:
            edge = u - x0 < 0.04 or x1 - u < 0.04 or v - y0 < 0.04 or y1 - v < 0.04
            return (0, 0, 128, 255) if edge else colour + (255,)
    return CLEAR


if __name__ == "__main__":
    ico("convert.ico", picture)
