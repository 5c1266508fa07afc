#!/usr/bin/env python3
"""Draws the library's button bitmaps, list icons, box images and drag cursors.

Run from this folder: python3 draw.py  (writes the files next to it).
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake"))
from pixelart import bmp24, cur, ico  # noqa: E402,F401

CLEAR = (0, 0, 0, 0)
BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)


GREY = (192, 192, 192)


def sheet(x, y):
    """A drawing sheet with plan lines, 16 pixels."""
    if 2 <= x <= 13 and 1 <= y <= 14:
        if x in (2, 13) or y in (1, 14):
            return (40, 40, 40)
        if y in (5, 9) and 4 <= x <= 11 or x == 7 and 5 <= y <= 12:
            return (30, 90, 200)
        return (255, 255, 255)
    return GREY


def add_button(x, y):
    if 9 <= x <= 15 and 9 <= y <= 15:
        if x == 12 or y == 12:
            return (0, 140, 0)
    return sheet(x * 16 // 16, y)


def view_button(x, y):
    if 1 <= x <= 14 and 2 <= y <= 13:
        gx, gy = (x - 1) % 5, (y - 2) % 5
        if gx < 4 and gy < 4:
            return (60, 60, 60) if gx in (0, 3) or gy in (0, 3) else (255, 255, 255)
    return GREY


def link_button(x, y):
    # Two rings of a chain.
    for cx, cy in ((5, 8), (10, 8)):
        d = (x - cx) ** 2 + ((y - cy) * 1.4) ** 2
        if 6 <= d <= 14:
            return (90, 90, 90)
    return GREY


def box_images(x, y):
    u = x % 16
    open_ = x >= 16
    if 2 <= u <= 6 and 3 <= y <= 4:
        return (90, 150, 220)
    if 1 <= u <= 14 and 5 <= y <= 13:
        if u in (1, 14) or y in (5, 13):
            return (30, 70, 140)
        if open_ and y <= 8 and u > 3:
            return (255, 255, 255)
        return (140, 190, 240)
    return (255, 255, 255)


def linked_icon(u, v):
    """A sheet with a chain mark: linked to photos."""
    s = sheet(int(u * 16), int(v * 16))
    if u > 0.55 and v > 0.55 and ((u - 0.77) ** 2 + (v - 0.77) ** 2) < 0.04:
        return (200, 60, 40, 255)
    return (*s, 0) if s == GREY else (*s, 255)


def free_icon(u, v):
    s = sheet(int(u * 16), int(v * 16))
    return (*s, 0) if s == GREY else (*s, 255)


def arrow(u, v, extra):
    x, y = int(u * 32), int(v * 32)
    if x <= y < 16 and x < 11:
        return BLACK if x == 0 or y == 15 or x == y else WHITE
    return extra(x, y)


def plus(x, y):
    if 16 <= x <= 26 and 18 <= y <= 28:
        if x in (16, 26) or y in (18, 28) or x == 21 or y == 23:
            return BLACK
        return WHITE
    return CLEAR


def frame(x, y):
    if 14 <= x <= 26 and 18 <= y <= 28 and (x in (14, 26) or y in (18, 28)):
        return BLACK
    return CLEAR


bmp24("add.bmp", 16, 16, add_button)
bmp24("view.bmp", 16, 16, view_button)
bmp24("link.bmp", 16, 16, link_button)
bmp24("dracab.bmp", 32, 16, box_images)
ico("linked.ico", linked_icon)
ico("free.ico", free_icon)
cur("dragcopy.cur", lambda u, v: arrow(u, v, plus))
cur("dragmove.cur", lambda u, v: arrow(u, v, frame))
