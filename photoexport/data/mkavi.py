#!/usr/bin/env python3
"""Writes Filecopy.avi, the clip the copy progress dialog plays: a sheet
flying from one folder to another, 16 frames of 160 x 48 pixels with an
8-bit palette, run-length encoded (RLE8), 10 frames a second, no sound.

Run from this folder: python3 mkavi.py
"""
import math
import struct

W, H, FRAMES = 160, 48, 16
# Palette: background, outline, sheet, folder, folder edge, text lines.
PALETTE = [(0xC0, 0xC0, 0xC0), (0, 0, 0), (0xFF, 0xFF, 0xFF), (0xFF, 0xD8, 0x40), (0x80, 0x60, 0x00), (0x20, 0x40, 0xC0)]


def blank():
    return [[0] * W for _ in range(H)]


def rect(img, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(H, y1)):
        for x in range(max(0, x0), min(W, x1)):
            img[y][x] = colour


def folder(img, x):
    rect(img, x, 14, x + 14, 18, 4)       # tab
    rect(img, x, 18, x + 36, 42, 4)       # edge
    rect(img, x + 1, 19, x + 35, 41, 3)   # body


def sheet(img, x, y):
    rect(img, x, y, x + 16, y + 20, 1)
    rect(img, x + 1, y + 1, x + 15, y + 19, 2)
    for line in range(4):
        rect(img, x + 3, y + 4 + line * 4, x + 13, y + 5 + line * 4, 5)


def frame(i):
    img = blank()
    folder(img, 4)
    folder(img, W - 40)
    t = i / (FRAMES - 1)
    x = int(22 + t * (W - 40 - 22 + 2))
    y = int(20 - math.sin(t * math.pi) * 18)
    sheet(img, x, y)
    return img


def rle8(img):
    """Rows bottom-up, each as runs of (count, colour), then end of line;
    end of bitmap after the last row."""
    out = bytearray()
    for row in reversed(img):
        x = 0
        while x < W:
            c = row[x]
            n = 1
            while x + n < W and row[x + n] == c and n < 255:
                n += 1
            out += bytes((n, c))
            x += n
        out += b"\x00\x00"
    out[-2:] = b"\x00\x01"
    return bytes(out)


def chunk(cid, body):
    data = cid + struct.pack("<I", len(body)) + body
    return data + (b"\x00" if len(body) & 1 else b"")


def lst(kind, parts):
    return chunk(b"LIST", kind + b"".join(parts))


def main():
    frames = [rle8(frame(i)) for i in range(FRAMES)]
    largest = max(len(f) for f in frames)
    avih = struct.pack("<14I", 100000, largest * 10, 0, 0x10, FRAMES, 0, 1, largest, W, H, 0, 0, 0, 0)
    strh = b"vids" + b"mrle" + struct.pack("<IHHIIIIIIIIhhhh", 0, 0, 0, 0, 1, 10, 0, FRAMES, largest, 0xFFFFFFFF, 0,
                                           0, 0, W, H)
    strf = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 8, 1, 0, 0, 0, len(PALETTE), len(PALETTE))
    strf += b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    movi = [chunk(b"00dc", f) for f in frames]
    index = b""
    offset = 4
    for f in frames:
        index += b"00dc" + struct.pack("<III", 0x10, offset, len(f))
        offset += 8 + len(f) + (len(f) & 1)
    body = b"AVI " + lst(b"hdrl", [chunk(b"avih", avih), lst(b"strl", [chunk(b"strh", strh), chunk(b"strf", strf)])])
    body += lst(b"movi", movi) + chunk(b"idx1", index)
    with open("Filecopy.avi", "wb") as f:
        f.write(chunk(b"RIFF", body))


if __name__ == "__main__":
    main()
