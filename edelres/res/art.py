#!/usr/bin/env python3
"""Draws the pictures of the document tools' resources: the tool bar strips
(magenta is the transparent colour), the binder tree and folder images, the
wait animation frames, the icons and the drag cursors.

Run from this folder: python3 art.py  (writes the files next to it).
Every picture is built from shapes in unit coordinates (0..1 across a cell),
so each strip draws the same motifs at its own button size; the first shape
that paints a pixel wins.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake"))
from pixelart import bmp24, cur, ico  # noqa: E402

MAGENTA = (255, 0, 255)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)
PAPER = (250, 250, 240)
AMBER = (235, 190, 70)
BROWN = (150, 100, 40)
BLUE = (40, 90, 170)
SKY = (150, 200, 255)
RED = (200, 40, 40)
GREEN = (30, 150, 60)
NAVY = (20, 40, 110)


def layers(*parts):
    def pix(u, v):
        for p in parts:
            c = p(u, v)
            if c is not None:
                return c
        return None
    return pix


def rect(l, t, r, b, fill, rim=BLACK, w=0.06):
    def pix(u, v):
        if not (l <= u <= r and t <= v <= b):
            return None
        if rim is not None and (u < l + w or u > r - w or v < t + w or v > b - w):
            return rim
        return fill
    return pix


def sheet(l, t, r, b, lines=True):
    body = rect(l, t, r, b, PAPER)

    def pix(u, v):
        c = body(u, v)
        if c == PAPER and lines and int((v - t) / (b - t) * 6) % 2 == 1 and l + 0.1 < u < r - 0.1:
            return GREY
        return c
    return pix


def folder(l, t, r, b, fill=AMBER, open_=False):
    tab = rect(l, t - 0.1, l + 0.4 * (r - l), t + 0.02, fill)
    body = rect(l, t, r, b, fill)
    flap = rect(l + 0.08, t + 0.25 * (b - t), r + 0.04, b, (250, 215, 120)) if open_ else (lambda u, v: None)
    return layers(flap, body, tab)


def disc(cx, cy, r, fill, rim=BLACK):
    def pix(u, v):
        d = math.hypot(u - cx, v - cy)
        if d > r:
            return None
        return rim if d > r - 0.07 else fill
    return pix


def plus(cx, cy, s, colour=GREEN):
    def pix(u, v):
        if (abs(u - cx) < s and abs(v - cy) < s * 0.3) or (abs(v - cy) < s and abs(u - cx) < s * 0.3):
            return colour
        return None
    return pix


def cross(cx, cy, s, colour=RED):
    def pix(u, v):
        if abs(u - cx) < s and abs(v - cy) < s and (abs((u - cx) - (v - cy)) < 0.09 or abs((u - cx) + (v - cy)) < 0.09):
            return colour
        return None
    return pix


def tick(colour=GREEN):
    def pix(u, v):
        if 0.15 <= u <= 0.4 and abs(v - (0.5 + (u - 0.15))) < 0.09:
            return colour
        if 0.4 <= u <= 0.85 and abs(v - (0.75 - (u - 0.4) * 1.2)) < 0.09:
            return colour
        return None
    return pix


def star(cx, cy, r, colour=AMBER):
    pts = []
    for k in range(10):
        a = -math.pi / 2 + k * math.pi / 5
        d = r if k % 2 == 0 else r * 0.45
        pts.append((cx + d * math.cos(a), cy + d * math.sin(a)))

    def pix(u, v):
        hit = False
        for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
            if (y0 > v) != (y1 > v) and u < x0 + (v - y0) * (x1 - x0) / (y1 - y0):
                hit = not hit
        return colour if hit else None
    return pix


def book():
    return layers(rect(0.3, 0.25, 0.42, 0.9, BLUE), rect(0.2, 0.1, 0.8, 0.9, SKY), rect(0.25, 0.05, 0.85, 0.85, NAVY))


def arrow_right(colour=BLUE):
    def pix(u, v):
        if 0.35 < u < 0.65 and abs(v - 0.5) < 0.08:
            return colour
        if 0.6 <= u <= 0.85 and abs(v - 0.5) < (0.85 - u):
            return colour
        return None
    return pix


# Motifs of the commands on the tool bars.
MOTIFS = {
    57601: book(),                                                                # construction list
    32773: layers(plus(0.72, 0.72, 0.2), rect(0.1, 0.15, 0.75, 0.45, SKY)),       # add title
    32774: layers(cross(0.72, 0.72, 0.2), rect(0.1, 0.15, 0.75, 0.45, SKY)),      # delete title
    32775: layers(plus(0.72, 0.72, 0.2), sheet(0.15, 0.05, 0.7, 0.9)),           # add file
    32776: layers(cross(0.72, 0.72, 0.2), sheet(0.15, 0.05, 0.7, 0.9)),          # delete file
    32777: layers(arrow_right(), folder(0.08, 0.3, 0.9, 0.9)),                    # open the file manager
    32780: layers(tick(), sheet(0.15, 0.05, 0.75, 0.95, lines=False)),           # input check
    32779: layers(sheet(0.4, 0.3, 0.9, 0.95), sheet(0.1, 0.05, 0.6, 0.7)),       # duplicate file names
    32845: layers(rect(0.45, 0.45, 0.9, 0.9, WHITE, RED), folder(0.08, 0.25, 0.8, 0.8)),  # daily folders
    32844: layers(star(0.72, 0.28, 0.22), sheet(0.15, 0.1, 0.7, 0.95)),          # new file
}


def strip(name, cell_w, cell_h, ids, palette=None):
    def pix(x, y):
        i, cx = divmod(x, cell_w)
        # a square drawing area in the middle of the button
        s = min(cell_w, cell_h)
        u = (cx - (cell_w - s) / 2 + 0.5) / s
        v = (y - (cell_h - s) / 2 + 0.5) / s
        c = MOTIFS[ids[i]](u, v) if 0 <= u < 1 and 0 <= v < 1 else None
        if c is None:
            return MAGENTA
        return palette(c) if palette else c
    bmp24(name, cell_w * len(ids), cell_h, pix)


def images(name, size, motifs):
    def pix(x, y):
        i, cx = divmod(x, size)
        c = motifs[i]((cx + 0.5) / size, (y + 0.5) / size)
        return MAGENTA if c is None else c
    bmp24(name, size * len(motifs), size, pix)


def frames(prefix, colour):
    """Five frames of a wait animation, each the whole 230 x 46 frame the
    animation draws: on the left a ring of dots whose bright dot moves on
    around the kind's motif, on the right a bar that fills block by block."""
    w, h = 230, 46
    left, right, gap = h + 10, w - 12, 6
    block = (right - left - 4 * gap) / 5
    for k in range(5):
        def pix(x, y, k=k):
            if x in (0, w - 1) or y in (0, h - 1):
                return GREY
            if x < h:
                u, v = (x + 0.5) / h, (y + 0.5) / h
                for j in range(5):
                    a = -math.pi / 2 + j * 2 * math.pi / 5
                    if math.hypot(u - (0.5 + 0.33 * math.cos(a)), v - (0.5 + 0.33 * math.sin(a))) < 0.11:
                        return colour if j == k else (200, 200, 200)
                if prefix == "save" and 0.38 < u < 0.62 and 0.36 < v < 0.64:
                    return NAVY
                if prefix == "read" and 0.4 < u < 0.6 and 0.34 < v < 0.66:
                    return PAPER if 0.42 < u < 0.58 and 0.36 < v < 0.64 else BLACK
                return WHITE
            j, off = divmod(x - left, block + gap)
            if x >= left and j < 5 and off < block and 16 <= y < 30:
                return colour if j <= k else (215, 215, 215)
            return WHITE
        bmp24("%s%d.bmp" % (prefix, k + 1), w, h, pix)


def rgba(p):
    def pix(u, v):
        c = p(u, v)
        return (0, 0, 0, 0) if c is None else c + (255,)
    return pix


def main():
    os.chdir(os.path.dirname(os.path.abspath(__file__)))
    large = [57601, 32773, 32774, 32775, 32776, 32777, 32780, 32779]
    main_ = large + [32845, 32844]
    strip("largebar.bmp", 40, 36, large)
    # 16 colours are enough for the classic strip; the colour strip keeps every shade
    strip("mainbar.bmp", 34, 27, main_, lambda c: tuple(0 if x < 96 else 128 if x < 192 else 255 for x in c))
    strip("mainbar_color.bmp", 34, 27, main_)
    strip("menuimages.bmp", 16, 15, [57601, 32773, 32774, 32775, 32776, 32777, 32780, 32779, 32844])

    # binder tree: construction information, drawings, meetings and plans, others, folders (closed, open)
    info = book()
    drawing = layers(rect(0.2, 0.2, 0.8, 0.8, None, BLUE, 0.05), sheet(0.1, 0.1, 0.9, 0.9, lines=False))
    meeting = layers(sheet(0.2, 0.1, 0.8, 0.9))
    other = layers(rect(0.15, 0.15, 0.85, 0.85, (220, 220, 220)))
    tree = [info, info, folder(0.05, 0.3, 0.95, 0.9, SKY), folder(0.05, 0.3, 0.95, 0.9, SKY, True),
            layers(meeting, folder(0.05, 0.3, 0.95, 0.9)), layers(meeting, folder(0.05, 0.3, 0.95, 0.9, AMBER, True)),
            layers(other, folder(0.05, 0.3, 0.95, 0.9, GREEN)), layers(other, folder(0.05, 0.3, 0.95, 0.9, GREEN, True)),
            folder(0.05, 0.3, 0.95, 0.9), folder(0.05, 0.3, 0.95, 0.9, AMBER, True)]
    images("bindertree.bmp", 32, tree)
    pair = [folder(0.05, 0.3, 0.95, 0.9), folder(0.05, 0.3, 0.95, 0.9, AMBER, True)]
    images("folder16.bmp", 16, pair)
    images("folder32.bmp", 32, pair)
    images("listtitle.bmp", 16, [sheet(0.15, 0.05, 0.85, 0.95), folder(0.05, 0.3, 0.95, 0.9),
                                 rect(0.1, 0.1, 0.9, 0.9, SKY), drawing])
    images("localsource.bmp", 16, [layers(disc(0.5, 0.5, 0.4, GREEN))])
    images("serversource.bmp", 16, [layers(rect(0.25, 0.05, 0.75, 0.95, SKY))])
    # the version information picture
    images("bitmap25011.bmp", 64, [layers(star(0.72, 0.3, 0.2), book())])
    images("bitmap25073.bmp", 16, [star(0.5, 0.5, 0.45)])
    frames("read", BLUE)
    frames("save", GREEN)

    icon_pictures = {
        25014: layers(cross(0.7, 0.7, 0.22), sheet(0.15, 0.05, 0.7, 0.9)),        # broken link
        25020: layers(rect(0.45, 0.45, 0.95, 0.95, WHITE, GREEN), sheet(0.1, 0.05, 0.7, 0.9)),  # CSV output
        25021: layers(star(0.72, 0.28, 0.22), sheet(0.15, 0.1, 0.7, 0.95)),       # header of the core dialogs
        25022: layers(disc(0.5, 0.5, 0.45, AMBER)),                              # question
        25049: folder(0.05, 0.3, 0.95, 0.9),
        25077: layers(rect(0.1, 0.1, 0.9, 0.9, SKY)),
        25081: layers(tick(), rect(0.1, 0.1, 0.9, 0.9, WHITE)),
        25100: book(),
        25113: layers(rect(0.2, 0.2, 0.8, 0.8, None, BLUE, 0.05), sheet(0.1, 0.1, 0.9, 0.9, lines=False)),
        25120: layers(arrow_right(), sheet(0.1, 0.05, 0.6, 0.9)),
        25122: layers(sheet(0.4, 0.3, 0.9, 0.95), sheet(0.1, 0.05, 0.6, 0.7)),
        25128: layers(arrow_right(GREEN), folder(0.05, 0.3, 0.95, 0.9)),
        25129: layers(plus(0.75, 0.75, 0.2), folder(0.05, 0.3, 0.95, 0.9)),
        25134: layers(disc(0.5, 0.5, 0.42, SKY)),
        25135: layers(disc(0.5, 0.5, 0.42, GREEN)),
        25138: folder(0.05, 0.3, 0.95, 0.9, SKY, True),
    }
    for k, p in icon_pictures.items():
        ico("icon%d.ico" % k, rgba(p))

    def drag(sign):
        def pix(u, v):
            x, y = int(u * 32), int(v * 32)
            # arrow
            if y < 17 and x <= y and x < 12:
                return (0, 0, 0, 255) if x == 0 or x == y or y == 16 else (255, 255, 255, 255)
            if 14 <= x <= 28 and 18 <= y <= 30:
                if x in (14, 28) or y in (18, 30):
                    return (0, 0, 0, 255)
                if sign == "+" and ((x == 21 and 20 <= y <= 28) or (y == 24 and 17 <= x <= 25)):
                    return (0, 0, 0, 255)
                if sign == ">" and 17 <= x <= 25 and abs(y - 24) <= (25 - x) // 2:
                    return (0, 0, 0, 255)
                return (255, 255, 255, 255)
            return (0, 0, 0, 0)
        return pix
    cur("dragcopy.cur", drag("+"))
    cur("dragmove.cur", drag(">"))


if __name__ == "__main__":
    main()
