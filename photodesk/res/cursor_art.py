#!/usr/bin/env python3
"""Draws the photo program's drag cursors and the split-bar cursors.

Run from this folder: python3 cursor_art.py  (writes the .cur files next to it).
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake"))
from pixelart import cur  # noqa: E402

CLEAR = (0, 0, 0, 0)
BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
BLUE = (40, 90, 170, 255)
AMBER = (220, 160, 40, 255)


def arrow(x, y):
    """The pointer from the hot spot at the top left, or None."""
    if x <= y < 16 and x < 11:
        return BLACK if x == 0 or y == 15 or x == y else WHITE
    return None


def framed(x, y, x0, y0, x1, y1, fill):
    if x0 <= x <= x1 and y0 <= y <= y1:
        return BLACK if x in (x0, x1) or y in (y0, y1) else fill
    return None


def badge(x, y, sign):
    """A small white square with a plus (copy) or an arrow (link) in it."""
    c = framed(x, y, 19, 21, 29, 31, WHITE)
    if c is None:
        return None
    if sign == "+" and (x == 24 or y == 26) and 21 <= x <= 27 and 23 <= y <= 29:
        return BLACK
    if sign == ">" and ((y == 26 and 21 <= x <= 27) or (abs(y - 26) == 27 - x and x >= 24)):
        return BLACK
    return c


def drag(payload, sign=None):
    def pix(u, v):
        x, y = int(u * 32), int(v * 32)
        a = arrow(x, y)
        if a:
            return a
        if sign:
            b = badge(x, y, sign)
            if b:
                return b
        if payload == "photo":
            c = framed(x, y, 10, 13, 22, 22, BLUE)
            if c:
                return WHITE if c == BLUE and 13 <= x <= 15 and 15 <= y <= 17 else c
        elif payload == "box":
            if 10 <= x <= 14 and 11 <= y <= 12:
                return AMBER
            c = framed(x, y, 9, 13, 23, 22, AMBER)
            if c:
                return c
        else:  # several things copied
            for d in (0, 3):
                c = framed(x, y, 8 + d, 11 + d, 18 + d, 19 + d, WHITE)
                if c:
                    return c
        return CLEAR
    return pix


def split(horizontal):
    """Two bars with arrows pointing away from them, along the moving axis."""
    def pix(u, v):
        x, y = int(u * 32), int(v * 32)
        a, b = (x, y) if horizontal else (y, x)
        if 14 <= a <= 17 and 6 <= b <= 25:
            return BLACK if a in (14, 17) or b in (6, 25) else WHITE
        if b == 15 or b == 16:
            if 4 <= a <= 12 or 19 <= a <= 27:
                return BLACK
        if 4 <= a <= 8 and abs(b - 15.5) <= a - 3.5:
            return BLACK
        if 23 <= a <= 27 and abs(b - 15.5) <= 27.5 - a:
            return BLACK
        return CLEAR
    return pix


cur("drag_copy.cur", drag("copy", "+"))
cur("drag_photo.cur", drag("photo"))
cur("drag_box.cur", drag("box"))
cur("drag_copylink.cur", drag("box", ">"))
cur("split_we.cur", split(True), (16, 16))
cur("split_ns.cur", split(False), (16, 16))
