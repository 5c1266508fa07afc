#!/usr/bin/env python3
"""Draws the two view buttons of the photo add dialog (list and details,
30 x 22, button face background) into 24-bit BMP files.
Run from this folder: python3 addview_art.py"""
import struct

W, H = 30, 22
FACE = (212, 208, 200)
INK = (0, 0, 0)
ICON = (0, 84, 166)


def save(name, px):
    row = (W * 3 + 3) & ~3
    data = b""
    for y in range(H - 1, -1, -1):
        line = b"".join(bytes((b, g, r)) for (r, g, b) in px[y])
        data += line + b"\0" * (row - W * 3)
    head = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(data), 3780, 3780, 0, 0)
    with open(name, "wb") as f:
        f.write(head + info + data)


def canvas():
    px = [[FACE] * W for _ in range(H)]
    for x in range(W):
        px[0][x] = (255, 255, 255)
        px[H - 1][x] = (128, 128, 128)
    for y in range(H):
        px[y][0] = (255, 255, 255)
        px[y][W - 1] = (128, 128, 128)
    return px


def entry(px, x, y, length):
    for dy in range(3):
        for dx in range(3):
            px[y + dy][x + dx] = ICON
    for dx in range(length):
        px[y + 1][x + 5 + dx] = INK


# The list view: two columns of small icons with names.
lst = canvas()
for col in (6, 16):
    for y in (5, 10, 15):
        entry(lst, col, y, 4)
save("addlist.bmp", lst)

# The details view: one column of names with their details beside them.
det = canvas()
for y in (5, 10, 15):
    entry(det, 6, y, 6)
    for dx in range(6):
        det[y + 1][19 + dx] = (96, 96, 96)
save("adddetail.bmp", det)
