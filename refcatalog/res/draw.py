#!/usr/bin/env python3
"""Draws the library's tree images, copy cursor and header icon.

Run from this folder: python3 draw.py  (writes the files next to it).
"""
import struct

CLEAR = (0, 0, 0, 0)
BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)


def dib32(size, pix):
    hdr = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = b""
    for y in range(size - 1, -1, -1):
        for x in range(size):
            r, g, b, a = pix(x / size, y / size)
            rows += bytes((b, g, r, a))
    stride = ((size + 31) // 32) * 4
    mask = b""
    for y in range(size - 1, -1, -1):
        bits = bytearray(stride)
        for x in range(size):
            if pix(x / size, y / size)[3] == 0:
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


def bmp24(name, width, height, pix):
    stride = (width * 3 + 3) & ~3
    rows = b""
    for y in range(height - 1, -1, -1):
        row = b""
        for x in range(width):
            r, g, b = pix(x, y)
            row += bytes((b, g, r))
        rows += row + b"\0" * (stride - len(row))
    hdr = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 0, 0, 0, 0)
    with open(name, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + len(hdr) + len(rows), 0, 0, 14 + len(hdr)) + hdr + rows)


def folder(x, y, open_):
    """A 16-pixel folder, closed or open, on white."""
    if 2 <= x <= 6 and 3 <= y <= 4:
        return (200, 150, 40)
    if 1 <= x <= 14 and 5 <= y <= 13:
        if x in (1, 14) or y in (5, 13):
            return (120, 80, 10)
        if open_ and y <= 8:
            return (255, 255, 255) if x > 3 else (240, 200, 90)
        return (240, 200, 90)
    return (255, 255, 255)


def tree_images(x, y):
    return folder(x % 16, y, x >= 16)


def arrow_with_plus(u, v):
    x, y = int(u * 32), int(v * 32)
    # The arrow: a triangle from the hot spot.
    if x <= y < 16 and x < 11:
        return BLACK if x == 0 or y == 15 or x == y else WHITE
    if 16 <= x <= 26 and 18 <= y <= 28:
        if x in (16, 26) or y in (18, 28):
            return BLACK
        if x == 21 or y == 23:
            return BLACK
        return WHITE
    return CLEAR


def tree_icon(u, v):
    """Three boxes joined like a tree."""
    def box(x0, y0):
        return x0 <= u <= x0 + 0.28 and y0 <= v <= y0 + 0.2
    if box(0.1, 0.1) or box(0.55, 0.4) or box(0.55, 0.72):
        return (40, 90, 170, 255)
    if 0.22 <= u <= 0.26 and 0.3 <= v <= 0.82:
        return (60, 60, 60, 255)
    if 0.22 <= u <= 0.55 and (0.48 <= v <= 0.52 or 0.8 <= v <= 0.84):
        return (60, 60, 60, 255)
    return CLEAR


bmp24("tree.bmp", 32, 16, tree_images)
with open("copy.cur", "wb") as f:
    f.write(container(2, [(32, dib32(32, arrow_with_plus))], (0, 0)))
with open("master.ico", "wb") as f:
    f.write(container(1, [(32, dib32(32, tree_icon)), (16, dib32(16, tree_icon))]))
