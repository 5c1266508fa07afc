#!/usr/bin/env python3
"""Draws the viewer's bitmaps and icons as small pixel art.

Run from this folder: python3 draw.py  (writes the .bmp/.ico files into ..).
Each picture is a function of (x, y, w, h) returning an (r, g, b) colour, or
None for the strip's transparent colour.
"""
import struct

OUT = ".."
# The record navigator's buttons belong to the common library's control.
NAV = "../../common/res"
GREY = (192, 192, 192)       # transparent in 16-colour style strips
MAGENTA = (255, 0, 255)      # transparent in true-colour strips
WHITE = (255, 255, 255)


def bmp24(name, w, h, pix, clear):
    stride = (w * 3 + 3) & ~3
    rows = b""
    for y in range(h - 1, -1, -1):
        row = b""
        for x in range(w):
            c = pix(x, y) or clear
            row += bytes((c[2], c[1], c[0]))
        rows += row + b"\0" * (stride - w * 3)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    with open(f"{OUT}/{name}", "wb") as f:
        f.write(header + info + rows)


def ico(name, pix):
    def dib32(size):
        hdr = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
        rows = b""
        mask = b""
        stride = ((size + 31) // 32) * 4
        for y in range(size - 1, -1, -1):
            bits = bytearray(stride)
            for x in range(size):
                c = pix(x * 32 // size, y * 32 // size, 32, 32)
                if c is None:
                    rows += bytes((0, 0, 0, 0))
                    bits[x // 8] |= 0x80 >> (x % 8)
                else:
                    rows += bytes((c[2], c[1], c[0], 255))
            mask += bytes(bits)
        return hdr + rows + mask
    images = [(32, dib32(32)), (16, dib32(16))]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for size, data in images:
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        body += data
    with open(f"{OUT}/{name}", "wb") as f:
        f.write(out + body)


def rect(x, y, x0, y0, x1, y1):
    return x0 <= x <= x1 and y0 <= y <= y1


def frame(x, y, x0, y0, x1, y1):
    return rect(x, y, x0, y0, x1, y1) and not rect(x, y, x0 + 1, y0 + 1, x1 - 1, y1 - 1)


# Glyphs drawn into a unit square, scaled to each image size.
def glyph(kind):
    def pix(x, y, w, h):
        u, v = x * 16 // w, y * 16 // h
        ink, paper, accent = (0, 0, 64), (255, 255, 255), (0, 128, 192)
        if kind == "open":
            if rect(u, v, 1, 5, 14, 13):
                return (240, 200, 80) if not frame(u, v, 1, 5, 14, 13) else (128, 96, 0)
            if rect(u, v, 1, 3, 6, 4):
                return (200, 160, 40)
        if kind == "info":
            if (u - 7.5) ** 2 + (v - 7.5) ** 2 <= 49:
                if rect(u, v, 7, 3, 8, 4) or rect(u, v, 7, 6, 8, 12):
                    return paper
                return accent
        if kind == "print":
            if rect(u, v, 1, 6, 14, 11):
                return (128, 128, 128) if not frame(u, v, 1, 6, 14, 11) else ink
            if rect(u, v, 4, 1, 11, 6) or rect(u, v, 4, 11, 11, 14):
                return paper if not (frame(u, v, 4, 1, 11, 6) or frame(u, v, 4, 11, 11, 14)) else ink
        if kind == "preview":
            if frame(u, v, 2, 1, 11, 14):
                return ink
            if (u - 10) ** 2 + (v - 9) ** 2 <= 9:
                return accent
        if kind in ("large", "medium", "small", "card"):
            n = {"large": 1, "medium": 2, "small": 3, "card": 2}[kind]
            cell = 14 // n
            cu, cv = (u - 1) % cell, (v - 1) % cell
            if 1 <= u <= 14 and 1 <= v <= 14:
                if cu == 0 or cv == 0:
                    return ink
                if kind == "card" and cu > cell // 2:
                    return (255, 255, 200)
                return (120, 180, 120)
        if kind == "grid":
            if rect(u, v, 1, 1, 14, 14):
                return ink if (u in (1, 5, 14) or v in (1, 4, 7, 10, 14)) else paper
        if kind == "filelist":
            if rect(u, v, 1, 1, 14, 14):
                return ink if v in (1, 5, 9, 13) or u == 1 else ((240, 240, 240) if u > 4 else (240, 200, 80))
        if kind == "up" and v >= 3 and abs(u - 7.5) <= (v - 3) * 0.8 and v <= 12:
            return accent
        if kind == "down" and v <= 12 and abs(u - 7.5) <= (12 - v) * 0.8 and v >= 3:
            return accent
        if kind == "photo":
            if rect(u, v, 1, 3, 14, 13):
                return ink if frame(u, v, 1, 3, 14, 13) else ((80, 160, 220) if v < 9 else (60, 140, 60))
        if kind == "drawing":
            if rect(u, v, 2, 1, 13, 14):
                if frame(u, v, 2, 1, 13, 14):
                    return ink
                return (0, 0, 192) if (u == 7 or v == 7) and 4 <= u <= 11 and 4 <= v <= 11 else paper
        if kind == "combo":
            return None
        if kind == "about":
            if (u - 7.5) ** 2 + (v - 7.5) ** 2 <= 49:
                if rect(u, v, 7, 10, 8, 11) or (rect(u, v, 6, 3, 9, 4)) or rect(u, v, 9, 5, 9, 7) or rect(u, v, 7, 7, 8, 8):
                    return paper
                return (200, 60, 60)
        if kind == "options":
            if (u - 7.5) ** 2 + (v - 7.5) ** 2 <= 36 and (u - 7.5) ** 2 + (v - 7.5) ** 2 >= 6:
                return (100, 100, 100)
        if kind == "property":
            if rect(u, v, 2, 1, 13, 14):
                return ink if frame(u, v, 2, 1, 13, 14) or (v % 3 == 0 and 4 <= u <= 11) else paper
        if kind in ("rotl", "rotr", "rot180"):
            d2 = (u - 7.5) ** 2 + (v - 7.5) ** 2
            if 16 <= d2 <= 36 and not (kind == "rotl" and u > 7 and v < 7) and not (kind == "rotr" and u < 8 and v < 7):
                return accent
        if kind == "jump":
            if rect(u, v, 1, 5, 9, 13):
                return (240, 200, 80)
            if v == 4 and 9 <= u <= 14 or (u == 14 and 1 <= v <= 4):
                return (200, 0, 0)
        return None
    return pix


SMALL = ["open", "info", "print", "large", "medium", "small", "grid", "up", "down", "drawing", "combo", "about"]
MENU = ["open", "info", "print", "preview", "large", "medium", "small", "card", "grid", "filelist", "up", "down",
        "photo", "drawing", "options", "about", "property", "rotl", "rotr", "rot180", "jump"]
TEXT = ["open", "info", "print", "card", "up", "down", "photo", "drawing", "combo", "about"]


def strip(name, kinds, w, h, clear):
    def pix(x, y):
        k = kinds[x // w]
        return glyph(k)(x % w, y, w, h)
    bmp24(name, w * len(kinds), h, pix, clear)


strip("toolbar.bmp", SMALL, 16, 15, GREY)
strip("menuimages.bmp", MENU, 16, 15, GREY)
strip("toolbar24.bmp", TEXT, 34, 27, MAGENTA)


# Tree images, 20 pixels each: 0 box, 1 open box, 2-5 spare, 6 all seen,
# 7 own photos seen.
def tree(x, y):
    k, u = x // 20, x % 20
    box = rect(u, y, 3, 4, 17, 13)
    if not box:
        return None
    edge = frame(u, y, 3, 4, 17, 13)
    colour = {0: (230, 190, 90), 1: (250, 220, 120), 6: (120, 200, 120), 7: (150, 200, 230)}.get(k, (200, 200, 200))
    if k == 6 and rect(u, y, 8, 7, 12, 10):
        return (0, 100, 0)
    return (90, 60, 0) if edge else colour


bmp24("tree.bmp", 160, 16, tree, WHITE)


def about(x, y):
    if rect(x, y, 0, 0, 239, 55):
        if frame(x, y, 0, 0, 239, 55):
            return (0, 64, 128)
        return (int(200 + 55 * x / 240), int(220 + 35 * y / 56), 255)
    return None


bmp24("about.bmp", 240, 56, about, WHITE)


# Record navigator buttons: normal and greyed pairs.
def arrow(kind, grey):
    def pix(x, y):
        c = (128, 128, 128) if grey else (0, 0, 0)
        cx = x - 7
        if kind in ("first", "prev") and 3 <= y <= 10 and abs(y - 6.5) <= (cx + 3) * 0.9 and -3 <= cx <= 3:
            return c
        if kind in ("next", "last") and 3 <= y <= 10 and abs(y - 6.5) <= (3 - cx) * 0.9 and -3 <= cx <= 3:
            return c
        if kind == "first" and x == 3 and 3 <= y <= 10:
            return c
        if kind == "last" and x == 10 and 3 <= y <= 10:
            return c
        return None
    return pix


for kind, normal, disabled in (("last", 367, 368), ("next", 369, 370), ("prev", 371, 372), ("first", 373, 374)):
    bmp24(f"{NAV}/rm{normal}.bmp", 14, 14, arrow(kind, False), WHITE)
    bmp24(f"{NAV}/rm{disabled}.bmp", 14, 14, arrow(kind, True), WHITE)


def boxbutton(label_dir, grey):
    def pix(x, y):
        c = (128, 128, 128) if grey else (0, 64, 128)
        if rect(x, y, 20, 5, 35, 14) and frame(x, y, 20, 5, 35, 14):
            return c
        if label_dir == "prev" and 6 <= y <= 13 and abs(y - 9.5) <= (x - 10) * 0.8 and 10 <= x <= 16:
            return c
        if label_dir == "next" and 6 <= y <= 13 and abs(y - 9.5) <= (45 - x) * 0.8 and 39 <= x <= 45:
            return c
        return None
    return pix


bmp24(f"{NAV}/rm375.bmp", 56, 20, boxbutton("next", False), WHITE)
bmp24(f"{NAV}/rm377.bmp", 56, 20, boxbutton("next", True), WHITE)
bmp24(f"{NAV}/rm376.bmp", 56, 20, boxbutton("prev", False), WHITE)
bmp24(f"{NAV}/rm378.bmp", 56, 20, boxbutton("prev", True), WHITE)
bmp24("dramask.bmp", 16, 16, lambda x, y: (0, 0, 0), WHITE)


def appicon(x, y, w, h):
    if rect(x, y, 2, 6, 29, 27):
        if frame(x, y, 2, 6, 29, 27):
            return (0, 0, 0)
        return (80, 160, 220) if y < 18 else (60, 140, 60)
    if rect(x, y, 10, 3, 20, 6):
        return (60, 60, 60)
    return None


ico("photoscope.ico", appicon)
ico("infodisp.ico", glyph("info"))
ico("hasdra.ico", glyph("drawing"))
ico("nodra.ico", glyph("photo"))
ico("icon412.ico", glyph("jump"))
ico("icon413.ico", glyph("property"))
