#!/usr/bin/env python3
"""Draws the delivery library's icons and bitmap (our own pixel art):
folder.ico (252), document.ico (1019), wizard.ico (1027), cabinet.bmp (145).
Run it after changing it and commit the result."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def ico(path, painters):
    """painters: size -> function(x, y) -> (r, g, b, a)."""
    images = []
    for size, paint in painters:
        rows = []
        for y in range(size - 1, -1, -1):  # bottom-up
            for x in range(size):
                r, g, b, a = paint(x, y, size)
                rows.append(struct.pack("BBBB", b, g, r, a))
        xor = b"".join(rows)
        mask = b"\0" * (((size + 31) // 32) * 4 * size)
        header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
        images.append((size, header + xor + mask))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    open(path, "wb").write(out)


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


def bmp(path, w, h, paint):
    stride = (w * 3 + 3) & ~3
    rows = b""
    for y in range(h - 1, -1, -1):
        row = b"".join(struct.pack("BBB", *reversed(paint(x, y))) for x in range(w))
        rows += row + b"\0" * (stride - w * 3)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    open(path, "wb").write(header + info + rows)


def cabinet(x, y):
    if x < 2 or x > 17 or y < 3 or y > 17:
        return (255, 255, 255)  # mask colour
    if x in (2, 17) or y in (3, 17) or y == 10:
        return (90, 70, 40)
    if y in (6, 13) and 8 <= x <= 11:
        return (40, 40, 40)
    return (200, 160, 100)


if __name__ == "__main__":
    ico(os.path.join(HERE, "folder.ico"), [(32, lambda x, y, n: folder(x, y, n)), (16, lambda x, y, n: folder(x, y, n))])
    ico(os.path.join(HERE, "document.ico"), [(32, document), (16, document)])
    ico(os.path.join(HERE, "wizard.ico"), [(32, wizard), (16, wizard)])
    bmp(os.path.join(HERE, "cabinet.bmp"), 20, 20, cabinet)
