#!/usr/bin/env python3
"""Draws the icons of the photo program: the program icon and the pictures
shown in the header bands of its dialogs.

Run from this folder: python3 icon_art.py  (writes the .ico files next to it).
Each picture is built from a few layers drawn in order; the first layer that
paints a pixel wins.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake"))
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
SILVER = (200, 205, 215, 255)


def layers(*parts):
    def pix(u, v):
        for p in parts:
            c = p(u, v)
            if c:
                return c
        return CLEAR
    return pix


def photo(left, top, size, flip=False, turn=0):
    """A framed photo (sky, a hill and a sun), optionally mirrored or turned."""
    def pix(u, v):
        a, b = (u - left) / size, (v - top) / size
        if not (0 <= a <= 1 and 0 <= b <= 1):
            return None
        for _ in range(turn % 4):
            a, b = b, 1 - a
        if flip:
            a = 1 - a
        if a < 0.08 or a > 0.92 or b < 0.08 or b > 0.92:
            return BLACK
        if (a - 0.3) ** 2 + (b - 0.3) ** 2 < 0.012:
            return AMBER
        if b > 0.55 and b - 0.55 > abs(a - 0.62) * 0.6:
            return HILL
        return SKY
    return pix


def sheet(left, top, right, bottom, lines=True, fill=WHITE):
    """A page with a folded corner and, if asked, lines of text."""
    def pix(u, v):
        if not (left <= u <= right and top <= v <= bottom):
            return None
        fold = 0.25 * (right - left)
        corner_x, corner_y = u - (right - fold), v - top
        if corner_x > corner_y:
            return None
        edge = 1 / 32
        if u < left + edge or u > right - edge or v < top + edge or v > bottom - edge:
            return BLACK
        if corner_x >= 0 and corner_y <= fold and (abs(corner_x - corner_y) < edge or abs(corner_y - fold) < edge):
            return BLACK
        if lines and left + 0.1 < u < right - 0.1 and v > top + 0.22 and int((v - top) * 32) % 4 == 0:
            return GREY
        return fill
    return pix


def box(left, top, right, bottom, colour=AMBER):
    """An open photo box seen from the front."""
    def pix(u, v):
        if not (left <= u <= right and top <= v <= bottom):
            return None
        edge = 1 / 32
        if u < left + edge or u > right - edge or v > bottom - edge or abs(v - (top + 0.25 * (bottom - top))) < edge:
            return BLACK
        if v < top + edge:
            return BLACK
        return BROWN if v < top + 0.25 * (bottom - top) else colour
    return pix


def disc(cx, cy, r, colour=SILVER):
    def pix(u, v):
        d = math.hypot(u - cx, v - cy)
        if d > r:
            return None
        if d > r - 1 / 32:
            return BLACK
        if d < r * 0.18:
            return None if d < r * 0.1 else BLACK
        return colour if (u - cx) < (v - cy) else (230, 230, 245, 255)
    return pix


def circle(cx, cy, r, colour, ring=None):
    def pix(u, v):
        d = math.hypot(u - cx, v - cy)
        if d > r:
            return None
        if ring is not None and d < r - ring:
            return None
        return colour
    return pix


def rect(left, top, right, bottom, colour):
    def pix(u, v):
        return colour if left <= u <= right and top <= v <= bottom else None
    return pix


def arrow(x0, y0, x1, y1, colour=BLUE, width=0.06):
    """A straight arrow from (x0, y0) to its head at (x1, y1)."""
    length = math.hypot(x1 - x0, y1 - y0)
    dx, dy = (x1 - x0) / length, (y1 - y0) / length

    def pix(u, v):
        along = (u - x0) * dx + (v - y0) * dy
        across = abs(-(u - x0) * dy + (v - y0) * dx)
        if along < 0 or along > length:
            return None
        head = 0.22
        if along > length - head:
            return colour if across <= (length - along) * 0.8 else None
        return colour if across <= width / 2 else None
    return pix


def turn_arrow(cx, cy, r, start, end, colour=BLUE):
    """A curved arrow along a circle from angle start to end (degrees,
    clockwise on screen), with its head at end."""
    def pix(u, v):
        d = math.hypot(u - cx, v - cy)
        ang = math.degrees(math.atan2(v - cy, u - cx)) % 360
        lo, hi = (start, end) if start < end else (end, start)
        span = (ang - lo) % 360
        if span <= hi - lo and abs(d - r) < 0.045:
            return colour
        ex, ey = cx + r * math.cos(math.radians(end)), cy + r * math.sin(math.radians(end))
        tx, ty = -math.sin(math.radians(end)), math.cos(math.radians(end))
        if start > end:
            tx, ty = -tx, -ty
        along = (u - ex) * tx + (v - ey) * ty
        across = abs(-(u - ex) * ty + (v - ey) * tx)
        if -0.02 < along < 0.2 and across < (0.2 - along) * 0.7:
            return colour
        return None
    return pix


def letters(text_rows, left, top, cell, colour):
    """Block letters from rows of '#' marks, each mark one cell square."""
    def pix(u, v):
        x, y = int((u - left) / cell), int((v - top) / cell)
        if u < left or v < top or y >= len(text_rows) or x >= len(text_rows[y]):
            return None
        return colour if text_rows[y][x] == "#" else None
    return pix


def person(cx, top, scale, colour):
    def pix(u, v):
        if math.hypot(u - cx, v - (top + 0.12 * scale)) < 0.12 * scale:
            return colour
        if top + 0.27 * scale <= v <= top + 0.62 * scale and abs(u - cx) < 0.2 * scale * (v - top) / (0.45 * scale):
            return colour
        return None
    return pix


def gear(cx, cy, r):
    def pix(u, v):
        d = math.hypot(u - cx, v - cy)
        ang = math.atan2(v - cy, u - cx)
        tooth = r if math.cos(ang * 8) > 0.3 else r * 0.78
        if d > tooth:
            return None
        if d < r * 0.3:
            return None
        return GREY if d > r * 0.4 else BLACK
    return pix


def magnifier(cx, cy, r):
    """A lens ring with a handle to the lower right; what lies below shows through."""
    lens = circle(cx, cy, r, BLACK, ring=0.07)
    handle = arrow(cx, cy, cx + r + 0.3, cy + r + 0.3, BLACK, 0.1)

    def pix(u, v):
        if lens(u, v):
            return BLACK
        if handle(u, v) and math.hypot(u - cx, v - cy) > r:
            return BLACK
        return None
    return pix


def shield():
    def pix(u, v):
        if not (0.2 <= u <= 0.8 and 0.12 <= v <= 0.9):
            return None
        half = 0.3 if v < 0.5 else 0.3 * (0.9 - v) / 0.4
        if abs(u - 0.5) > half:
            return None
        if abs(u - 0.5) > half - 0.05 or v < 0.16:
            return BLACK
        return GREEN
    return pix


def folder(left, top, right, bottom):
    def pix(u, v):
        if left <= u <= left + 0.4 * (right - left) and top - 0.08 <= v < top:
            return AMBER
        if not (left <= u <= right and top <= v <= bottom):
            return None
        if u < left + 1 / 32 or u > right - 1 / 32 or v < top + 1 / 32 or v > bottom - 1 / 32:
            return BLACK
        return (245, 200, 90, 255)
    return pix


def flag(x, top):
    def pix(u, v):
        if abs(u - x) < 0.03 and top <= v <= top + 0.55:
            return BLACK
        if x < u < x + 0.28 and top <= v <= top + 0.2:
            return RED
        return None
    return pix


def grid_sheet(left, top, right, bottom):
    def pix(u, v):
        if not (left <= u <= right and top <= v <= bottom):
            return None
        if int((u - left) * 32) % 5 == 0 or int((v - top) * 32) % 4 == 0 or u > right - 1 / 32 or v > bottom - 1 / 32:
            return GREEN
        return WHITE
    return pix


def star(cx, cy, r, colour=AMBER):
    """A five-pointed star with a dark rim."""
    def corners(radius):
        pts = []
        for k in range(10):
            ang = -math.pi / 2 + k * math.pi / 5
            d = radius if k % 2 == 0 else radius * 0.45
            pts.append((cx + d * math.cos(ang), cy + d * math.sin(ang)))
        return pts

    def inside(u, v, pts):
        hit = False
        for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
            if (y0 > v) != (y1 > v) and u < x0 + (v - y0) * (x1 - x0) / (y1 - y0):
                hit = not hit
        return hit

    outer, inner = corners(r), corners(r - 0.09)

    def pix(u, v):
        if not inside(u, v, outer):
            return None
        return colour if inside(u, v, inner) else BLACK
    return pix


def blank(u, v):
    return None


LETTER_I = ["#", " ", "#", "#", "#", "#"]
LETTER_T = ["###", " # ", " # ", " # ", " # "]
LETTER_JPG = ["  # ###  ## ", "  # # # #   ", "  # ###  # #", "# # #   #  #", " #  #    ## "]
LETTER_CSV = [" ##  ## # #", "#   #   # #", "#    #  # #", "#     # # #", " ## ##   # "]
PENCIL = arrow(0.95, 0.45, 0.55, 0.85, RED, 0.12)


def main():
    os.chdir(os.path.dirname(os.path.abspath(__file__)))
    icons = {
        # the program icon: a photo in an open box
        "photodesk.ico": layers(photo(0.2, 0.05, 0.6), box(0.08, 0.45, 0.92, 0.95)),
        # search sheet and its result box: a magnifier over a photo
        "search.ico": layers(magnifier(0.55, 0.5, 0.28), photo(0.05, 0.05, 0.6)),
        # photo compare: two photos side by side
        "compare.ico": layers(photo(0.02, 0.25, 0.5), photo(0.5, 0.25, 0.48, flip=True)),
        # box information: a box with an "i" badge
        "boxinfo.ico": layers(letters(LETTER_I, 0.72, 0.08, 1 / 16, WHITE), circle(0.75, 0.25, 0.2, BLUE),
                              box(0.05, 0.3, 0.8, 0.95)),
        # bulk update: stacked photos and a pencil
        "bulkupdate.ico": layers(PENCIL, photo(0.3, 0.3, 0.55), photo(0.15, 0.15, 0.55), photo(0.0, 0.0, 0.55)),
        # size conversion: a photo with a diagonal double arrow
        "convsize.ico": layers(arrow(0.45, 0.45, 0.97, 0.97, BLUE, 0.08), arrow(0.7, 0.7, 0.3, 0.3, BLUE, 0.08),
                               photo(0.05, 0.05, 0.55)),
        # JPEG conversion: a photo with the letters JPG below
        "convjpeg.ico": layers(letters(LETTER_JPG, 0.08, 0.62, 1 / 14, BLUE), photo(0.22, 0.0, 0.56)),
        # rotations and mirrors: the photo as it ends up, and the movement
        "rotright.ico": layers(turn_arrow(0.5, 0.5, 0.42, 200, 340), photo(0.22, 0.3, 0.56, turn=1)),
        "rotleft.ico": layers(turn_arrow(0.5, 0.5, 0.42, 340, 200), photo(0.22, 0.3, 0.56, turn=3)),
        "rot180.ico": layers(turn_arrow(0.5, 0.5, 0.42, 180, 359), photo(0.22, 0.3, 0.56, turn=2)),
        "mirrorlr.ico": layers(rect(0.485, 0.0, 0.515, 1.0, RED), photo(0.0, 0.3, 0.46), photo(0.54, 0.3, 0.46, flip=True)),
        "mirrorud.ico": layers(rect(0.0, 0.485, 1.0, 0.515, RED), photo(0.27, 0.0, 0.46),
                               photo(0.27, 0.54, 0.46, turn=2, flip=True)),
        # photo information: a photo and a sheet of fields
        "picinfo.ico": layers(photo(0.02, 0.1, 0.5), sheet(0.4, 0.05, 0.95, 0.95)),
        # drawing title: a drawing sheet with a large T
        "drawtitle.ico": layers(letters(LETTER_T, 0.3, 0.35, 1 / 9, RED), sheet(0.15, 0.05, 0.85, 0.95, lines=False,
                                                                               fill=(220, 235, 255, 255))),
        # CD-R label, CD-R writing, virus check
        "cdlabel.ico": layers(rect(0.05, 0.62, 0.6, 0.95, WHITE), disc(0.55, 0.45, 0.43)),
        "cdwrite.ico": layers(arrow(0.15, 0.1, 0.15, 0.65, RED, 0.1), disc(0.55, 0.55, 0.43)),
        "viruscheck.ico": layers(letters(["  #", " # ", "#  "], 0.38, 0.38, 0.09, WHITE), shield()),
        # drawing output and photo output: the thing and an arrow out of it
        "outdrawing.ico": layers(arrow(0.5, 0.7, 0.97, 0.7, RED, 0.1), sheet(0.05, 0.05, 0.65, 0.95, lines=False,
                                                                            fill=(220, 235, 255, 255))),
        "outphoto.ico": layers(arrow(0.5, 0.7, 0.97, 0.7, RED, 0.1), photo(0.02, 0.15, 0.65)),
        # data folder move: two folders and an arrow between them
        "movefolder.ico": layers(arrow(0.3, 0.5, 0.7, 0.5, RED, 0.1), folder(0.0, 0.3, 0.4, 0.7),
                                 folder(0.58, 0.55, 0.98, 0.95)),
        # options: a gear
        "options.ico": layers(gear(0.5, 0.5, 0.45)),
        # mark and jump: a box with a flag
        "markjump.ico": layers(flag(0.6, 0.02), box(0.05, 0.4, 0.8, 0.95)),
        # CSV output: a table sheet with CSV on it
        "csvout.ico": layers(letters(LETTER_CSV, 0.12, 0.38, 1 / 14, BLUE), grid_sheet(0.05, 0.05, 0.95, 0.95)),
        # network users: two people; one user for the list
        "netusers.ico": layers(person(0.35, 0.15, 0.85, BLUE), person(0.68, 0.3, 0.85, GREEN)),
        "netuser.ico": layers(person(0.5, 0.1, 1.3, BLUE)),
        # marks on a thumbnail: a linked drawing, none, a key photo alone and
        # a key photo beside the drawing mark
        "drawmark.ico": layers(rect(0.3, 0.55, 0.95, 0.62, BLUE), sheet(0.1, 0.05, 0.75, 0.95, lines=False,
                                                                       fill=(220, 235, 255, 255))),
        "nomark.ico": layers(blank),
        "keymark.ico": layers(star(0.5, 0.52, 0.48)),
        "keymark_side.ico": layers(star(0.5, 0.52, 0.38, RED)),
    }
    for name, pix in icons.items():
        ico(name, pix)


if __name__ == "__main__":
    main()
