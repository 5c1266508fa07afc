#!/usr/bin/env python3
"""Draws the delivery library's icons and bitmap (our own pixel art):
folder.ico (252), document.ico (1019), wizard.ico (1027), cabinet.bmp (145).
Run it after changing it and commit the result."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "cmake"))
from pixelart import bmp24, ico  # noqa: E402


def at32(painter):
    """A painter of a 32-pixel grid as a picture of (u, v)."""
    return lambda u, v: painter(u * 32, v * 32, 32)



def folder(x, y, n, open_=False):
    s = n / 32.0
    top, tab = int(6 * s), int(4 * s)
    if y < top - tab or y > n - 4 * s or x < 2 * s or x > n - 2 * s:
        return (0, 0, 0, 0)
    if y < top and x > 14 * s:
        return (0, 0, 0, 0)
    edge = x < 3 * s or x > n - 3 * s or y > n - 5 * s or y < top - tab + 1
    if edge:
        return (160, 110, 20, 255)
    return (255, 225, 120, 255) if open_ else (245, 200, 70, 255)


def document(x, y, n):
    s = n / 32.0
    if x < 6 * s or x > n - 6 * s or y < 2 * s or y > n - 2 * s:
        return (0, 0, 0, 0)
    if x < 7 * s or x > n - 7 * s or y < 3 * s or y > n - 3 * s:
        return (90, 90, 90, 255)
    if int(y / s) % 4 == 0 and 9 * s < x < n - 9 * s:
        return (60, 90, 170, 255)
    return (255, 255, 255, 255)


def wizard(x, y, n):
    s = n / 32.0
    # A disc with a photo on it: the delivery medium.
    cx = cy = n / 2.0
    d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
    if d > 15 * s:
        return (0, 0, 0, 0)
    if d < 3 * s:
        return (255, 255, 255, 255) if d > 1.5 * s else (0, 0, 0, 0)
    if 6 * s < x < 20 * s and 8 * s < y < 18 * s:
        return (70, 150, 70, 255) if y > 13 * s else (120, 180, 235, 255)
    return (200, 210, 225, 255) if d < 14 * s else (110, 120, 140, 255)


def cabinet(x, y):
    if x < 2 or x > 17 or y < 3 or y > 17:
        return (255, 255, 255)  # mask colour
    if x in (2, 17) or y in (3, 17) or y == 10:
        return (90, 70, 40)
    if y in (6, 13) and 8 <= x <= 11:
        return (40, 40, 40)
    return (200, 160, 100)


if __name__ == "__main__":
    ico(os.path.join(HERE, "folder.ico"), at32(folder))
    ico(os.path.join(HERE, "document.ico"), at32(document))
    ico(os.path.join(HERE, "wizard.ico"), at32(wizard))
    bmp24(os.path.join(HERE, "cabinet.bmp"), 20, 20, cabinet)
