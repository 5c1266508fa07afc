#!/usr/bin/env python3
"""Draws the library's icons as small pixel art.

Run from this folder: python3 draw.py  (writes the .ico files next to it).
"""
import struct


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


def ico(name, pix):
    images = [(32, dib32(32, pix)), (16, dib32(16, pix))]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for size, data in images:
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        body += data
    with open(name, "wb") as f:
        f.write(out + body)


def mail(u, v):
    """An envelope."""
    if not (0.08 < u < 0.92 and 0.22 < v < 0.78):
        return (0, 0, 0, 0)
    if u < 0.12 or u > 0.88 or v < 0.26 or v > 0.74:
        return (60, 60, 90, 255)
    # The flap: two lines from the upper corners to the middle.
    if abs((v - 0.26) - (0.5 - abs(u - 0.5)) * 0.8) < 0.04:
        return (60, 60, 90, 255)
    return (250, 250, 235, 255)


ico("mail.ico", mail)
