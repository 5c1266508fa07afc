#!/usr/bin/env python3
"""Draws the library's tree images, copy cursor and header icon.

Run from this folder: python3 draw.py  (writes the files next to it).
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake"))
from pixelart import bmp24, cur, ico  # noqa: E402,F401

CLEAR = (0, 0, 0, 0)
BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)


def folder(x, y, open_):
    """A 16-pixel folder, closed or open, on white."""
    if 2 <= x <= 6 and 3 <= y <= 4:
        return (200, 150, 40)
    if 1 <= x <= 14 and 5 <= y <= 13:
        if x in (1, 14) or y in (5, 13):
            return (120, 80, 10)
        if open_ and y <= 8:
            return (255, 255, 255) if x > 3 else (240, 200, 90)
        return (240, 200, 90)
    return (255, 255, 255)


def tree_images(x, y):
    return folder(x % 16, y, x >= 16)


def arrow_with_plus(u, v):
    x, y = int(u * 32), int(v * 32)
    # The arrow: a triangle from the hot spot.
    if x <= y < 16 and x < 11:
        return BLACK if x == 0 or y == 15 or x == y else WHITE
    if 16 <= x <= 26 and 18 <= y <= 28:
        if x in (16, 26) or y in (18, 28):
            return BLACK
        if x == 21 or y == 23:
            return BLACK
        return WHITE
    return CLEAR


def tree_icon(u, v):
    """Three boxes joined like a tree."""
    def box(x0, y0):
        return x0 <= u <= x0 + 0.28 and y0 <= v <= y0 + 0.2
    if box(0.1, 0.1) or box(0.55, 0.4) or box(0.55, 0.72):
        return (40, 90, 170, 255)
    if 0.22 <= u <= 0.26 and 0.3 <= v <= 0.82:
        return (60, 60, 60, 255)
    if 0.22 <= u <= 0.55 and (0.48 <= v <= 0.52 or 0.8 <= v <= 0.84):
        return (60, 60, 60, 255)
    return CLEAR


bmp24("tree.bmp", 32, 16, tree_images)
cur("copy.cur", arrow_with_plus)
ico("master.ico", tree_icon)
