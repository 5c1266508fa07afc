#!/usr/bin/env python3
"""Draws the library's icons as small pixel art.

Run from this folder: python3 draw.py  (writes the .ico files next to it).
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake"))
from pixelart import bmp24, cur, ico  # noqa: E402,F401


def mail(u, v):
    """An envelope."""
    if not (0.08 < u < 0.92 and 0.22 < v < 0.78):
        return (0, 0, 0, 0)
    if u < 0.12 or u > 0.88 or v < 0.26 or v > 0.74:
        return (60, 60, 90, 255)
    # The flap: two lines from the upper corners to the middle.
    if abs((v - 0.26) - (0.5 - abs(u - 0.5)) * 0.8) < 0.04:
        return (60, 60, 90, 255)
    return (250, 250, 235, 255)


ico("mail.ico", mail)
