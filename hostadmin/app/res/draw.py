#!/usr/bin/env python3
"""Draws the server utility's connecting window picture (splash.bmp).

Our own drawing: a blue-grey band shading downwards with a server cabinet
and three disks at the left; the lower right stays light for the two text
lines the program writes over it. Run from this folder: python3 draw.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "cmake"))
from pixelart import bmp24  # noqa: E402

W, H = 360, 150


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def pixel(x, y):
    top, bottom = (70, 96, 140), (226, 232, 242)
    c = mix(top, bottom, min(1.0, y / (H * 0.55)))
    # The cabinet: a dark box with a lighter frame and three disk slots.
    if 28 <= x <= 92 and 22 <= y <= 128:
        if x in (28, 92) or y in (22, 128):
            return (200, 210, 225)
        for i in range(3):
            sy = 34 + i * 30
            if 36 <= x <= 84 and sy <= y <= sy + 16:
                if y in (sy, sy + 16) or x in (36, 84):
                    return (150, 165, 190)
                if 74 <= x <= 78 and sy + 6 <= y <= sy + 10:
                    return (90, 220, 120)
                return (60, 70, 90)
        return (40, 48, 64)
    # A thin line under the title area.
    if 110 <= x <= 340 and y == 60:
        return (255, 255, 255)
    return c


if __name__ == "__main__":
    bmp24(os.path.join(os.path.dirname(os.path.abspath(__file__)), "splash.bmp"), W, H, pixel)
