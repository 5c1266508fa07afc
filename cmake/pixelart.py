"""Writers of the small pixel-art resources the libraries draw themselves:
icons and cursors with 32-bit images, and 24-bit bitmaps.

A picture is a function of (u, v), the position in 0..1, returning an
(r, g, b, a) colour; a fully transparent pixel is masked out. Bitmaps take
a function of (x, y) returning (r, g, b).
"""
import struct


def dib32(size, pix):
    """32-bit image with its AND mask, as stored inside .ico/.cur files."""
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
    """An .ico (kind 1) or .cur (kind 2) file of (size, image) pairs."""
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


def cur(name, pix, hot=(0, 0)):
    with open(name, "wb") as f:
        f.write(container(2, [(32, dib32(32, pix))], hot))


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
