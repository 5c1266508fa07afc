#!/usr/bin/env python3
"""Draws the library's icons, cursors and toolbar strip as small pixel art.

Run from this folder: python3 draw.py  (writes the .ico/.cur/.bmp files next to it).
Each picture is a function of (x, y, size) returning an (r, g, b, a) colour.
"""
import math
import struct


def dib32(size, pix, hot=None):
    """32-bit BGRA image with its AND mask, as stored inside .ico/.cur files."""
    hdr = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = b""
    for y in range(size - 1, -1, -1):
        for x in range(size):
            r, g, b, a = pix(x, y, size)
            rows += bytes((b, g, r, a))
    stride = ((size + 31) // 32) * 4
    mask = b""
    for y in range(size - 1, -1, -1):
        bits = bytearray(stride)
        for x in range(size):
            if pix(x, y, size)[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return hdr + rows + mask


def container(kind, images, hot=(0, 0)):
    out = struct.pack("<HHH", 0, kind, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for size, data in images:
        a, b = (1, 32) if kind == 1 else hot
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, a, b, len(data), offset)
        offset += len(data)
        body += data
    return out + body


def ico(name, pix):
    with open(name, "wb") as f:
        f.write(container(1, [(32, dib32(32, pix)), (16, dib32(16, pix))]))


def cur(name, pix, hot):
    with open(name, "wb") as f:
        f.write(container(2, [(32, dib32(32, pix))], hot))


CLEAR = (0, 0, 0, 0)
BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)


def framed(fill, inner):
    def pix(x, y, s):
        u, v = x / s, y / s
        if u < 0.06 or v < 0.06 or u > 0.94 or v > 0.94:
            return CLEAR
        if u < 0.12 or v < 0.12 or u > 0.88 or v > 0.88:
            return BLACK
        return inner(u, v) or fill
    return pix


def photo(u, v):
    if v > 0.6 and v - 0.6 > abs(u - 0.4) * 0.5:
        return (40, 140, 60, 255)
    if (u - 0.7) ** 2 + (v - 0.3) ** 2 < 0.01:
        return (240, 200, 40, 255)
    return None


def arrows(u, v):
    if abs(v - 0.5) < 0.05 and 0.25 < u < 0.75:
        return BLACK
    if abs(u - 0.5) < 0.05 and 0.25 < v < 0.75:
        return BLACK
    return None


def two_photos(u, v):
    if 0.18 < u < 0.55 and 0.25 < v < 0.75:
        return (60, 110, 200, 255)
    if 0.45 < u < 0.82 and 0.3 < v < 0.8:
        return (200, 90, 60, 255)
    return None


def drawing(u, v):
    if abs(u - v) < 0.04 or abs(u + v - 1) < 0.04 or abs(v - 0.3) < 0.03:
        return (30, 30, 160, 255)
    return None


def knife(u, v):
    if abs(u - v) < 0.05 or (abs(u - 0.5) < 0.05 and v > 0.5):
        return (120, 0, 0, 255)
    return None


def glass(sign):
    def pix(x, y, s):
        u, v = x / s, y / s
        d = math.hypot(u - 0.4, v - 0.4)
        if 0.24 < d < 0.32:
            return BLACK
        if d <= 0.24:
            if abs(v - 0.4) < 0.04 and abs(u - 0.4) < 0.15:
                return BLACK
            if sign > 0 and abs(u - 0.4) < 0.04 and abs(v - 0.4) < 0.15:
                return BLACK
            return WHITE
        if u > 0.58 and v > 0.58 and abs(u - v) < 0.08 and u < 0.95:
            return BLACK
        return CLEAR
    return pix


def hand(closed):
    def pix(x, y, s):
        u, v = x / s, y / s
        top = 0.45 if closed else 0.15
        if 0.25 < u < 0.75 and top < v < 0.85:
            edge = u < 0.3 or u > 0.7 or v < top + 0.05 or v > 0.8
            return BLACK if edge else WHITE
        return CLEAR
    return pix


def turn(x, y, s):
    u, v = x / s, y / s
    d = math.hypot(u - 0.5, v - 0.5)
    if 0.28 < d < 0.36 and not (u > 0.5 and v < 0.5):
        return BLACK
    if 0.5 < u < 0.75 and 0.1 < v < 0.3 and u - 0.5 > abs(v - 0.2) * 1.2:
        return BLACK
    return CLEAR


def move(x, y, s):
    u, v = x / s, y / s
    if (abs(u - 0.5) < 0.05 and 0.1 < v < 0.9) or (abs(v - 0.5) < 0.05 and 0.1 < u < 0.9):
        return BLACK
    return CLEAR


def cross(x, y, s):
    u, v = x / s, y / s
    if abs(u - 0.5) < 0.03 or abs(v - 0.5) < 0.03:
        return BLACK if (abs(u - 0.5) < 0.2 and abs(v - 0.5) < 0.2) else CLEAR
    return CLEAR


def strip(name, count, w, h, faces):
    """24-bit bottom-up BMP with `count` button faces side by side; magenta is transparent."""
    width = w * count
    stride = (width * 3 + 3) & ~3
    data = b""
    for y in range(h - 1, -1, -1):
        row = b""
        for x in range(width):
            r, g, b, a = faces[x // w]((x % w) * 32 // w, y * 32 // h, 32)
            row += bytes((b, g, r)) if a else bytes((255, 0, 255))
        data += row + b"\0" * (stride - width * 3)
    hdr = struct.pack("<IiiHHIIiiII", 40, width, h, 1, 24, 0, len(data), 0, 0, 0, 0)
    with open(name, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + len(hdr) + len(data), 0, 0, 54) + hdr + data)


if __name__ == "__main__":
    ico("reset.ico", framed((230, 230, 230, 255), arrows))
    ico("trim.ico", framed((250, 250, 250, 255), photo))
    ico("effect.ico", framed((255, 240, 220, 255), photo))
    ico("dxf.ico", framed((255, 255, 255, 255), drawing))
    ico("joined.ico", framed((240, 240, 255, 255), two_photos))
    cur("zoomin.cur", glass(1), (12, 12))
    cur("zoomout.cur", glass(-1), (12, 12))
    cur("handready.cur", hand(False), (16, 16))
    cur("handdrag.cur", hand(True), (16, 16))
    cur("cut.cur", framed((255, 255, 255, 0), knife), (2, 2))
    cur("turn.cur", turn, (16, 16))
    cur("move.cur", move, (16, 16))
    strip("joinbar.bmp", 4, 34, 27,
          [framed((255, 255, 255, 255), photo), turn, framed((240, 240, 255, 255), two_photos), cross])
