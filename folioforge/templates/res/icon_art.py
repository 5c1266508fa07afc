#!/usr/bin/env python3
"""Draws the pictures shown in the header bands of the album's dialogs, and
the album program's own icon.

Run from this folder: python3 icon_art.py  (writes the header pictures next
to it and the program icon into ../../shell/res). Each picture is built from
a few layers drawn in order; the first layer that paints a pixel wins.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "cmake"))
from pixelart import ico  # noqa: E402

CLEAR = (0, 0, 0, 0)
BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
GREY = (150, 150, 150, 255)
SKY = (150, 200, 255, 255)
HILL = (40, 140, 60, 255)
AMBER = (220, 160, 40, 255)
BROWN = (150, 100, 40, 255)
BLUE = (40, 90, 170, 255)
RED = (200, 40, 40, 255)
GREEN = (30, 150, 60, 255)
EDGE = 1 / 32


def layers(*parts):
    def pix(u, v):
        for p in parts:
            c = p(u, v)
            if c:
                return c
        return CLEAR
    return pix


def photo(left, top, size):
    """A framed photo (sky, a hill and a sun)."""
    def pix(u, v):
        a, b = (u - left) / size, (v - top) / size
        if not (0 <= a <= 1 and 0 <= b <= 0.8):
            return None
        if a < 0.08 or a > 0.92 or b < 0.08 or b > 0.72:
            return BLACK
        if (a - 0.3) ** 2 + (b - 0.28) ** 2 < 0.01:
            return AMBER
        if b > 0.42 and b - 0.42 > abs(a - 0.62) * 0.5:
            return HILL
        return SKY
    return pix


def page(left, top, right, bottom, columns, rows, fill=WHITE, cell=None):
    """A sheet of paper ruled into columns x rows cards; cell(c, r) may
    colour a card."""
    def pix(u, v):
        if not (left <= u <= right and top <= v <= bottom):
            return None
        if u < left + EDGE or u > right - EDGE or v < top + EDGE or v > bottom - EDGE:
            return BLACK
        inner_w, inner_h = (right - left) / columns, (bottom - top) / rows
        c, r = int((u - left) / inner_w), int((v - top) / inner_h)
        cx, cy = u - left - c * inner_w, v - top - r * inner_h
        if cx < EDGE * 1.5 or cy < EDGE * 1.5:
            return GREY
        if cell:
            colour = cell(min(c, columns - 1), min(r, rows - 1))
            if colour:
                return colour
        return fill
    return pix


def rect(left, top, right, bottom, colour):
    def pix(u, v):
        return colour if left <= u <= right and top <= v <= bottom else None
    return pix


def text_lines(left, top, right, bottom, colour=GREY):
    def pix(u, v):
        if left <= u <= right and top <= v <= bottom and int((v - top) * 32) % 3 == 0:
            return colour
        return None
    return pix


def inside(points, a, b):
    """Whether (a, b) lies inside the polygon through points (even-odd rule)."""
    hit = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > b) != (yj > b) and a < (xj - xi) * (b - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def bolt(colour=AMBER):
    """A lightning bolt in the lower right quarter: done automatically."""
    def pix(u, v):
        a, b = (u - 0.55) / 0.45, (v - 0.45) / 0.55
        if not (0 <= a <= 1 and 0 <= b <= 1):
            return None
        outline = [(0.55, 0.0), (0.05, 0.55), (0.45, 0.55), (0.25, 1.0), (0.95, 0.4), (0.55, 0.4), (0.8, 0.0)]
        return colour if inside(outline, a, b) else None
    return pix


def pointer(colour=RED):
    """A hand-free pointer in the lower right: the layout is chosen."""
    def pix(u, v):
        a, b = (u - 0.6) / 0.4, (v - 0.5) / 0.5
        if not (0 <= a <= 1 and 0 <= b <= 1):
            return None
        if b <= 0.75 and a <= b and a >= 0 and b - a < 0.75:
            return BLACK if (a < 0.08 or b - a > 0.65 or b > 0.68) else colour
        if 0.3 < a < 0.55 and 0.5 < b and abs((b - 0.5) - (a - 0.3) * 1.6) < 0.12:
            return BLACK
        return None
    return pix


def book(left, top, right, bottom):
    """An album seen from the front: a cover with a spine."""
    def pix(u, v):
        if not (left <= u <= right and top <= v <= bottom):
            return None
        if u < left + EDGE or u > right - EDGE or v < top + EDGE or v > bottom - EDGE:
            return BLACK
        if u < left + 0.14 * (right - left):
            return BROWN if int(v * 32) % 5 else AMBER
        return (60, 110, 60, 255)
    return pix


def polygon(points, colour, outline=BLACK):
    """A filled polygon (points in 0..1) with a one-pixel outline."""
    def pix(u, v):
        if not inside(points, u, v):
            return None
        d = EDGE * 0.9
        if not all(inside(points, u + du, v + dv) for du, dv in ((-d, 0), (d, 0), (0, -d), (0, d))):
            return outline
        return colour
    return pix


def badge_plus(colour=GREEN):
    """A plus sign in the lower right: something is added."""
    return polygon([(0.72, 0.5), (0.86, 0.5), (0.86, 0.64), (1.0, 0.64), (1.0, 0.78), (0.86, 0.78), (0.86, 0.96),
                    (0.72, 0.96), (0.72, 0.78), (0.56, 0.78), (0.56, 0.64), (0.72, 0.64)], colour)


def badge_cross(colour=RED):
    """A cross in the lower right: something is deleted."""
    def pix(u, v):
        a, b = (u - 0.52) / 0.46, (v - 0.52) / 0.46
        if not (0 <= a <= 1 and 0 <= b <= 1):
            return None
        if abs(a - b) < 0.16 or abs(a + b - 1) < 0.16:
            return colour
        return None
    return pix


def arrow_right(top, colour=BLUE):
    """A broad arrow pointing right, its shaft at height top..top+0.16."""
    return polygon([(0.5, top), (0.72, top), (0.72, top - 0.12), (0.98, top + 0.08), (0.72, top + 0.28),
                    (0.72, top + 0.16), (0.5, top + 0.16)], colour)


def arrow_down(left, colour=BLUE):
    """A broad arrow pointing down into the lower right."""
    return polygon([(left, 0.42), (left + 0.16, 0.42), (left + 0.16, 0.66), (left + 0.28, 0.66), (left + 0.08, 0.98),
                    (left - 0.12, 0.66), (left, 0.66)], colour)


def globe(cx, cy, r):
    """A globe: sea with meridians and a parallel."""
    def pix(u, v):
        d = ((u - cx) ** 2 + (v - cy) ** 2) ** 0.5
        if d > r:
            return None
        if d > r - EDGE * 1.2:
            return BLACK
        a, b = (u - cx) / r, (v - cy) / r
        w = (1 - b * b) ** 0.5 if abs(b) < 1 else 0
        if abs(b) < 0.05 or abs(a) < 0.05 or (w and abs(abs(a) - 0.55 * w) < 0.06):
            return WHITE
        return (70, 140, 210, 255)
    return pix


def printer():
    """A printer with a sheet coming out."""
    parts = layers(
        page(0.22, 0.04, 0.78, 0.42, 1, 1),
        rect(0.08, 0.36, 0.92, 0.40, BLACK), rect(0.08, 0.40, 0.10, 0.78, BLACK), rect(0.90, 0.40, 0.92, 0.78, BLACK),
        rect(0.08, 0.76, 0.92, 0.78, BLACK), rect(0.74, 0.48, 0.84, 0.54, GREEN),
        rect(0.10, 0.40, 0.90, 0.76, GREY),
        page(0.22, 0.66, 0.78, 0.98, 1, 1, cell=lambda c, r: None))
    return lambda u, v: None if parts(u, v) == CLEAR else parts(u, v)


def card(left, top, right, bottom, head=BLUE):
    """A text card with a coloured heading and lines of text."""
    parts = layers(rect(left + EDGE, top + EDGE, right - EDGE, top + 0.16, head),
                   text_lines(left + 0.08, top + 0.24, right - 0.08, bottom - 0.06),
                   page(left, top, right, bottom, 1, 1))
    return lambda u, v: None if parts(u, v) == CLEAR else parts(u, v)


def letter_a(colour=BLUE):
    """A large letter A: text settings."""
    return polygon([(0.1, 0.96), (0.38, 0.08), (0.56, 0.08), (0.84, 0.96), (0.66, 0.96), (0.59, 0.72), (0.35, 0.72),
                    (0.28, 0.96)], colour)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    os.chdir(here)
    icons = {
        # layout choice for a new album or pages: a ruled page and a pointer
        "layoutselect.ico": layers(pointer(), page(0.05, 0.02, 0.72, 0.98, 2, 3, cell=lambda c, r:
                                                    SKY if (c + r) % 2 == 0 else None)),
        # registered templates: a card with a photo and text, on a stack
        "templates.ico": layers(photo(0.16, 0.14, 0.52), text_lines(0.2, 0.62, 0.72, 0.86),
                                page(0.1, 0.06, 0.82, 0.94, 1, 1), page(0.18, 0.0, 0.9, 0.86, 1, 1, fill=GREY)),
        # automatic layout: a ruled page and a lightning bolt
        "autolayout.ico": layers(bolt(), page(0.05, 0.02, 0.72, 0.98, 1, 3, cell=lambda c, r:
                                             SKY if r == 0 else None)),
        # the album dialogs: open, append, save under a name, delete
        "albumopen.ico": layers(arrow_right(0.12, GREEN), book(0.06, 0.1, 0.66, 0.96)),
        "albumappend.ico": layers(badge_plus(), book(0.06, 0.04, 0.66, 0.9)),
        "albumsave.ico": layers(arrow_down(0.76), book(0.06, 0.04, 0.66, 0.9)),
        "albumdelete.ico": layers(badge_cross(), book(0.06, 0.04, 0.66, 0.9)),
        # albums merged into one: two albums and a plus
        "albummerge.ico": layers(badge_plus(), book(0.3, 0.14, 0.78, 0.86), book(0.04, 0.02, 0.52, 0.74)),
        # the cover page: a page with a title band over a photo
        "coverpage.ico": layers(rect(0.2, 0.12, 0.8, 0.22, RED), photo(0.24, 0.32, 0.52), text_lines(0.24, 0.8, 0.76, 0.9),
                                page(0.12, 0.02, 0.88, 0.98, 1, 1)),
        # pictures written out as JPEG files: a photo and an arrow
        "jpegoutput.ico": layers(arrow_right(0.62), photo(0.02, 0.08, 0.62)),
        # some pages written out: a ruled page with marked cards and an arrow
        "partialoutput.ico": layers(arrow_right(0.62), page(0.02, 0.02, 0.6, 0.98, 2, 3, cell=lambda c, r:
                                                             AMBER if r == 1 else None)),
        # pages for a web browser: a globe before a page
        "weboutput.ico": layers(globe(0.62, 0.62, 0.36), page(0.04, 0.02, 0.6, 0.8, 1, 3)),
        # text objects: a letter over lines of text
        "textprops.ico": layers(letter_a(), text_lines(0.08, 0.06, 0.92, 0.94)),
        # information pasted from the construction, or from the photo
        "pasteconstruction.ico": layers(card(0.3, 0.34, 0.98, 0.98), page(0.02, 0.02, 0.66, 0.8, 1, 4)),
        "pastephoto.ico": layers(card(0.36, 0.44, 0.98, 0.98, AMBER), photo(0.02, 0.02, 0.68)),
        # patterns: an arrow object
        "pattern.ico": layers(polygon([(0.04, 0.38), (0.56, 0.38), (0.56, 0.14), (0.96, 0.5), (0.56, 0.86), (0.56, 0.62),
                                       (0.04, 0.62)], (240, 120, 40, 255))),
        # print settings: a printer
        "printsetting.ico": layers(printer()),
    }
    for name, pix in icons.items():
        ico(name, pix)
    # The program's icon: an album with a photo on its cover.
    ico(os.path.join("..", "..", "shell", "res", "folioforge.ico"),
        layers(photo(0.3, 0.22, 0.56), book(0.12, 0.04, 0.92, 0.96)))


if __name__ == "__main__":
    main()
