#!/usr/bin/env python3
"""Draws the album program's tool bar strips (34 x 27 per button) and their
16 x 15 menu images as 24-bit BMP files, magenta being the transparent
colour. Run from this folder: python3 toolbar_art.py"""
import struct

MAGENTA = (255, 0, 255)

# One simple figure per command: (kind, colour).
FIGURES = {
    57600: ("page", (255, 255, 255)), 57601: ("folder", (230, 190, 60)), 57603: ("disk", (60, 90, 170)),
    57607: ("printer", (120, 120, 120)), 32891: ("glass", (40, 120, 200)), 33000: ("screen", (30, 30, 30)),
    33036: ("grid", (60, 160, 80)), 33037: ("grid", (200, 120, 40)), 57643: ("arrow", (40, 100, 200)),
    32804: ("lock", (200, 60, 60)), 57635: ("cut", (90, 90, 90)), 57634: ("copy", (60, 90, 170)),
    57637: ("paste", (180, 140, 60)), 32982: ("cross", (200, 40, 40)), 32824: ("crop", (60, 60, 60)),
    32776: ("front", (60, 120, 200)), 32777: ("back", (60, 120, 200)), 32778: ("palette", (220, 80, 40)),
    32929: ("pointer", (30, 30, 30)), 32815: ("page", (220, 240, 255)), 32960: ("cross", (200, 40, 40)),
    32859: ("first", (40, 120, 60)), 32857: ("prev", (40, 120, 60)), 32858: ("next", (40, 120, 60)),
    32860: ("last", (40, 120, 60)), 32979: ("prev", (160, 80, 160)), 32980: ("next", (160, 80, 160)),
    33031: ("grid", (90, 90, 160)), 32772: ("text", (30, 30, 30)), 32812: ("pattern", (80, 160, 200)),
    32862: ("table", (60, 120, 60)), 32811: ("photo", (60, 140, 200)), 32937: ("drawing", (120, 80, 40)),
}

BARS = {
    "albumbar": [57600, 57601, 57603, 57607, 32891, 33000, 33036, 33037, 57643, 32804],
    "objeditbar": [57635, 57634, 57637, 32982, 32824, 32776, 32777, 32778, 32929],
    "pagebar": [32815, 32960, 32859, 32857, 32858, 32860, 32979, 32980, 33031],
    "objaddbar": [32772, 32812, 32862, 32811, 32937],
}


def draw(kind, colour, w, h):
    px = [[MAGENTA] * w for _ in range(h)]
    dark = tuple(max(0, c - 90) for c in colour)

    def put(x, y, c):
        if 0 <= x < w and 0 <= y < h:
            px[y][x] = c

    def box(x0, y0, x1, y1, c, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if x in (x0, x1) or y in (y0, y1):
                    put(x, y, c)
                elif fill is not None:
                    put(x, y, fill)

    sx, sy = w / 34.0, h / 27.0
    X = lambda v: int(round(v * sx))
    Y = lambda v: int(round(v * sy))
    if kind in ("page", "copy", "paste", "text", "table"):
        box(X(9), Y(3), X(24), Y(23), dark, colour if kind == "page" else (255, 255, 255))
        if kind == "copy":
            box(X(13), Y(7), X(28), Y(25), dark, (255, 255, 255))
        if kind in ("text", "table", "paste"):
            for r in range(Y(7), Y(21), max(1, Y(4))):
                for x in range(X(12), X(22)):
                    put(x, r, colour)
    elif kind in ("folder", "disk", "printer", "screen", "photo", "drawing", "pattern", "palette"):
        box(X(5), Y(6), X(28), Y(21), dark, colour)
        if kind == "photo":
            for i in range(X(8), X(25)):
                put(i, Y(17) - (i % 5), (255, 255, 255))
    elif kind in ("grid",):
        box(X(6), Y(3), X(27), Y(23), dark, (255, 255, 255))
        for x in range(X(6), X(27)):
            put(x, Y(13), colour)
        for y in range(Y(3), Y(23)):
            put(X(16), y, colour)
    elif kind in ("first", "prev", "next", "last", "arrow"):
        rev = kind in ("first", "prev", "arrow")
        for i in range(X(10)):
            for y in range(Y(13) - i // 2, Y(13) + i // 2 + 1):
                put((X(22) - i) if not rev else (X(12) + i), y, colour)
        if kind in ("first", "last"):
            x = X(9) if kind == "first" else X(24)
            for y in range(Y(7), Y(20)):
                put(x, y, colour)
    elif kind in ("cross", "cut"):
        for i in range(X(16)):
            put(X(9) + i, Y(5) + i * Y(16) // max(1, X(16)), colour)
            put(X(24) - i, Y(5) + i * Y(16) // max(1, X(16)), colour)
    else:  # glass, lock, crop, front, back, pointer
        box(X(8), Y(5), X(20), Y(17), colour, None)
        box(X(14), Y(11), X(26), Y(23), dark, colour if kind in ("front", "lock") else None)
    return px


def write(name, ids, w, h):
    strip = [[MAGENTA] * (w * len(ids)) for _ in range(h)]
    for n, cmd in enumerate(ids):
        kind, colour = FIGURES[cmd]
        img = draw(kind, colour, w, h)
        for y in range(h):
            strip[y][n * w:(n + 1) * w] = img[y]
    width = w * len(ids)
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(strip):
        line = bytearray()
        for (r, g, b) in row:
            line += bytes((b, g, r))
        line += b"\0" * (stride - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(name, "wb") as f:
        f.write(header + info + data)


for bar, ids in BARS.items():
    write(bar + ".bmp", ids, 34, 27)
    small = ids if bar != "pagebar" else ids[:-1]
    write(bar + "_small.bmp", small, 16, 15)


def write_logo(name, w=160, h=40):
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            if 4 <= y < h - 4 and 4 <= x < 36:
                row.append((40 + x * 3, 110, 200 - y * 2))
            elif y in (h // 2 - 1, h // 2) and 44 <= x < w - 6:
                row.append((60, 60, 60))
            else:
                row.append((255, 255, 255))
        rows.append(row)
    stride = (w * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for (r, g, b) in row:
            line += bytes((b, g, r))
        line += b"\0" * (stride - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(name, "wb") as f:
        f.write(header + info + data)


write_logo("logo.bmp")
