#!/usr/bin/env python3
"""Draws the header icons of the backup library's folder dialogs.

Run from this folder: python3 draw.py  (writes the files next to it).
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake"))
from pixelart import ico  # noqa: E402

CLEAR = (0, 0, 0, 0)


def disk(u, v):
    """A disk with its label and shutter."""
    if 0.12 <= u <= 0.88 and 0.12 <= v <= 0.88:
        if 0.3 <= u <= 0.7 and 0.12 <= v <= 0.36:
            return (190, 190, 200, 255)
        if 0.22 <= u <= 0.78 and 0.55 <= v <= 0.88:
            return (250, 250, 250, 255)
        return (40, 70, 150, 255)
    return CLEAR


def with_arrow(color, up):
    """The disk with an arrow into it (up False) or out of it (up True)."""
    def pix(u, v):
        a = u - 0.68
        w = v - 0.08 if up else 0.6 - v
        if 0 <= w <= 0.52 and abs(a) <= 0.26 - w * 0.5 and w <= 0.26:
            return color
        if 0.26 < w <= 0.52 and abs(a) <= 0.07:
            return color
        return disk(u, v)
    return pix


def box(color):
    """A photo box with a coloured lid."""
    def pix(u, v):
        if 0.1 <= u <= 0.9 and 0.2 <= v <= 0.38:
            return color
        if 0.16 <= u <= 0.84 and 0.38 < v <= 0.86:
            return (215, 170, 90, 255)
        return CLEAR
    return pix


if __name__ == "__main__":
    ico("backup.ico", with_arrow((40, 160, 60, 255), False))
    ico("export.ico", box((40, 160, 60, 255)))
    ico("restore.ico", with_arrow((200, 80, 40, 255), True))
    ico("import.ico", box((200, 80, 40, 255)))
