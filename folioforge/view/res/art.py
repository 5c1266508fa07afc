#!/usr/bin/env python3
"""Draws the card windows' cursors and the photo drop's icons as pixel art.

Run from this folder: python3 art.py  (writes the .cur and .ico files next
to it). Each cursor is a cross hair with a sign of the tool beside it, or a
hand; each icon a photo with a sign of where it goes.
A picture is a function of (u, v) in 0..1 returning an (r, g, b, a) colour
or None for a clear pixel.
"""
import math
import struct

SIZE = 32
BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
GREY = (128, 128, 128, 255)


def image(pix):
    rows = b""
    mask = b""
    stride = ((SIZE + 31) // 32) * 4
    for y in range(SIZE - 1, -1, -1):
        bits = bytearray(stride)
        for x in range(SIZE):
            c = pix((x + 0.5) / SIZE, (y + 0.5) / SIZE)
            if c is None:
                rows += bytes((0, 0, 0, 0))
                bits[x // 8] |= 0x80 >> (x % 8)
            else:
                r, g, b, a = c
                rows += bytes((b, g, r, a))
        mask += bytes(bits)
    return struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, 0, 0, 0, 0, 0) + rows + mask


def cur(name, pix, hot):
    dib = image(pix)
    head = struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, hot[0], hot[1], len(dib), 22)
    with open(name, "wb") as f:
        f.write(head + dib)


def ico(name, pix):
    dib = image(pix)
    head = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(dib), 22)
    with open(name, "wb") as f:
        f.write(head + dib)


def photo(u, v, left, top, size):
    """A small framed photo (sky and a hill) with its top left at (left, top)."""
    a, b = (u - left) / size, (v - top) / size
    if not (0 <= a <= 1 and 0 <= b <= 0.8):
        return None
    if a < 0.08 or a > 0.92 or b < 0.08 or b > 0.72:
        return BLACK
    if b > 0.45 and b - 0.45 > abs(a - 0.4) * 0.5:
        return (40, 140, 60, 255)
    return (150, 200, 255, 255)


def arrow(direction):
    """A thick arrow in the lower right quarter pointing down or right."""
    def sign(u, v):
        a, b = (u - 0.5) / 0.5, (v - 0.5) / 0.5
        if direction == "right":
            a, b = b, a
        if not (0 <= a <= 1 and 0 <= b <= 1):
            return None
        if b < 0.55 and abs(a - 0.5) < 0.14:
            return (200, 30, 30, 255)
        if b >= 0.55 and abs(a - 0.5) < (1 - b) * 1.1:
            return (200, 30, 30, 255)
        return None
    return sign


def plus(u, v):
    if 0.5 <= u <= 1 and 0.5 <= v <= 1:
        a, b = u - 0.75, v - 0.75
        if (abs(a) < 0.05 and abs(b) < 0.22) or (abs(b) < 0.05 and abs(a) < 0.22):
            return (30, 120, 30, 255)
    return None


def drop_icon(*parts):
    def pix(u, v):
        for part in parts:
            c = part(u, v)
            if c:
                return c
        return None
    return pix


def cross(u, v):
    """A cross hair centred at a quarter of the picture."""
    cx = cy = 0.25
    if abs(u - cx) < 0.025 and abs(v - cy) < 0.22:
        return BLACK
    if abs(v - cy) < 0.025 and abs(u - cx) < 0.22:
        return BLACK
    if (abs(u - cx) < 0.06 and abs(v - cy) < 0.24) or (abs(v - cy) < 0.06 and abs(u - cx) < 0.24):
        return WHITE
    return None


def in_sign(u, v):
    """Coordinates inside the sign's box at the lower right, or None."""
    if 0.5 <= u <= 0.95 and 0.5 <= v <= 0.95:
        return (u - 0.5) / 0.45, (v - 0.5) / 0.45
    return None


def with_sign(sign):
    def pix(u, v):
        c = cross(u, v)
        if c:
            return c
        p = in_sign(u, v)
        return sign(*p) if p else None
    return pix


def line(a, b):
    return BLACK if abs(b - 0.5) < 0.07 and 0.1 < a < 0.9 else None


def diagonal(a, b):
    return BLACK if abs(a - b) < 0.09 and 0.1 < a < 0.9 else None


def ellipse(filled):
    def sign(a, b):
        d = math.hypot((a - 0.5) / 0.45, (b - 0.5) / 0.32)
        if 0.8 < d <= 1:
            return BLACK
        if d <= 0.8:
            return GREY if filled else WHITE
        return None
    return sign


def rectangle(filled, round_corners):
    def sign(a, b):
        if not (0.05 < a < 0.95 and 0.18 < b < 0.82):
            return None
        if round_corners:
            ca, cb = min(max(a, 0.3), 0.7), min(max(b, 0.43), 0.57)
            d = math.hypot(a - ca, b - cb)
            if d > 0.25:
                return None
            if d > 0.18:
                return BLACK
            return GREY if filled else WHITE
        if a < 0.13 or a > 0.87 or b < 0.26 or b > 0.74:
            return BLACK
        return GREY if filled else WHITE
    return sign


def crop(a, b):
    edge = (a < 0.1 or a > 0.9 or b < 0.1 or b > 0.9) and 0 <= a <= 1 and 0 <= b <= 1
    if edge:
        return BLACK if int((a + b) * 8) % 2 == 0 else WHITE
    return None


def target(a, b):
    d = math.hypot(a - 0.5, b - 0.5)
    if 0.3 < d < 0.42 or d < 0.1:
        return BLACK
    return None


def hand(closed):
    def pix(u, v):
        top = 0.45 if closed else 0.15
        if 0.25 < u < 0.75 and top < v < 0.85:
            if not closed and v < 0.45 and int((u - 0.25) * 16) % 2 == 1:
                return None
            edge = u < 0.3 or u > 0.7 or v < top + 0.05 or v > 0.8
            return BLACK if edge else WHITE
        return None
    return pix


def card_arrow(u, v):
    """An arrow carrying a card."""
    if u < 0.5 and v < 0.6 and u <= v * 0.7 + 0.02:
        edge = u < 0.05 or u > v * 0.7 - 0.04 or v > 0.55
        return BLACK if edge else WHITE
    if 0.45 < u < 0.95 and 0.6 < v < 0.95:
        edge = u < 0.5 or u > 0.9 or v < 0.65 or v > 0.9
        return BLACK if edge else WHITE
    return None


def pointer(a, b):
    """The selection arrow of the ruled-line bar."""
    if 0.15 < b < 0.8 and 0.2 < a < 0.2 + (b - 0.15) * 0.75:
        edge = a < 0.26 or a > 0.14 + (b - 0.15) * 0.75 or b > 0.74
        return BLACK if edge else WHITE
    if 0.45 < b < 0.92 and abs(a - (0.32 + (b - 0.45) * 0.4)) < 0.06:
        return BLACK
    return None


def stroke(width):
    """A line of the ruled-line bar's thickness buttons."""
    return lambda a, b: BLACK if abs(b - 0.5) <= width / 2 and 0.1 < a < 0.9 else None


if __name__ == "__main__":
    hot = (8, 8)
    cur("tool.cur", with_sign(lambda a, b: None), hot)
    cur("crop.cur", with_sign(crop), hot)
    cur("reference.cur", with_sign(target), hot)
    cur("ellipse.cur", with_sign(ellipse(False)), hot)
    cur("rect.cur", with_sign(rectangle(False, False)), hot)
    cur("roundrect.cur", with_sign(rectangle(False, True)), hot)
    cur("diagonal.cur", with_sign(diagonal), hot)
    cur("line.cur", with_sign(line), hot)
    cur("rectfill.cur", with_sign(rectangle(True, False)), hot)
    cur("ellipsefill.cur", with_sign(ellipse(True)), hot)
    cur("roundrectfill.cur", with_sign(rectangle(True, True)), hot)
    cur("handready.cur", hand(False), (16, 16))
    cur("handdrag.cur", hand(True), (16, 16))
    cur("carddrop.cur", card_arrow, (0, 0))
    ico("dropall.ico", drop_icon(lambda u, v: photo(u, v, 0.05, 0.05, 0.55),
                                 lambda u, v: photo(u, v, 0.25, 0.25, 0.55),
                                 lambda u, v: photo(u, v, 0.45, 0.45, 0.55)))
    ico("dropcard.ico", drop_icon(lambda u, v: photo(u, v, 0.2, 0.2, 0.6)))
    ico("dropinsert.ico", drop_icon(plus, lambda u, v: photo(u, v, 0.05, 0.05, 0.6)))
    ico("dropbelow.ico", drop_icon(arrow("down"), lambda u, v: photo(u, v, 0.05, 0.05, 0.6)))
    ico("dropright.ico", drop_icon(arrow("right"), lambda u, v: photo(u, v, 0.05, 0.05, 0.6)))
    # The ruled-line bar's buttons: the styles, unfilled and filled, and the
    # line thicknesses.
    ico("barselect.ico", pointer)
    ico("barline.ico", line)
    ico("bardiagonal.ico", diagonal)
    ico("barellipse.ico", ellipse(False))
    ico("barrect.ico", rectangle(False, False))
    ico("barroundrect.ico", rectangle(False, True))
    ico("barellipsefill.ico", ellipse(True))
    ico("barrectfill.ico", rectangle(True, False))
    ico("barroundrectfill.ico", rectangle(True, True))
    for i, w in enumerate((0.04, 0.08, 0.14, 0.2, 0.28)):
        ico("barwidth%d.ico" % (i + 1), stroke(w))
