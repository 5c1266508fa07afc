#!/usr/bin/env python3
"""Draws the tool bar strips of the photo program (34 x 27 per button,
magenta background as the transparent colour), their 16 x 15 menu images
and its start-up picture into 24-bit BMP files. Run from this folder: python3 toolbar_art.py"""
import math
import struct

W, H = 34, 27
MAGENTA = (255, 0, 255)


class Canvas:
    def __init__(self, count, width=W, height=H):
        self.w, self.h = width * count, height
        self.cw, self.ch = width, height
        self.px = [[MAGENTA] * self.w for _ in range(self.h)]
        self.ox = 0

    def at(self, index):
        self.ox = index * self.cw
        return self

    def put(self, x, y, c):
        x += self.ox
        if self.ox <= x < self.ox + self.cw and 0 <= y < self.ch:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                if edge:
                    self.put(x, y, c)
                elif fill is not None:
                    self.put(x, y, fill)

    def line(self, x0, y0, x1, y1, c, width=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            x = x0 + (x1 - x0) * i / n
            y = y0 + (y1 - y0) * i / n
            for dx in range(width):
                for dy in range(width):
                    self.put(int(round(x)) + dx, int(round(y)) + dy, c)

    def circle(self, cx, cy, r, c, fill=None):
        for y in range(cy - r - 1, cy + r + 2):
            for x in range(cx - r - 1, cx + r + 2):
                d = math.hypot(x - cx, y - cy)
                if abs(d - r) < 0.6:
                    self.put(x, y, c)
                elif d < r and fill is not None:
                    self.put(x, y, fill)

    def poly(self, pts, c, fill):
        ys = [p[1] for p in pts]
        for y in range(min(ys), max(ys) + 1):
            xs = []
            for i in range(len(pts)):
                (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % len(pts)]
                if (y0 <= y < y1) or (y1 <= y < y0):
                    xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(int(math.ceil(a)), int(math.floor(b)) + 1):
                    self.put(x, y, fill)
        for i in range(len(pts)):
            self.line(*pts[i], *pts[(i + 1) % len(pts)], c)

    def save(self, path):
        row = (self.w * 3 + 3) & ~3
        data = bytearray()
        for y in range(self.h - 1, -1, -1):
            line = bytearray()
            for (r, g, b) in self.px[y]:
                line += bytes((b, g, r))
            line += bytes(row - len(line))
            data += line
        header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
        info = struct.pack('<IiiHHIIiiII', 40, self.w, self.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(path, 'wb') as f:
            f.write(header + info + data)


BLACK, WHITE, GREY = (40, 40, 40), (255, 255, 255), (128, 128, 128)
BLUE, SKY, GREEN = (30, 80, 180), (150, 200, 240), (40, 150, 60)
RED, YELLOW, BROWN = (200, 40, 40), (240, 200, 70), (150, 100, 40)


def plus(c, x, y):
    c.rect(x - 1, y - 4, x + 1, y + 4, GREEN, GREEN)
    c.rect(x - 4, y - 1, x + 4, y + 1, GREEN, GREEN)


def cross(c, x, y):
    c.line(x - 3, y - 3, x + 3, y + 3, RED, 2)
    c.line(x - 3, y + 3, x + 3, y - 3, RED, 2)


def page(c):
    c.poly([(9, 3), (21, 3), (25, 7), (25, 23), (9, 23)], BLACK, WHITE)
    c.line(21, 3, 21, 7, BLACK)
    c.line(21, 7, 25, 7, BLACK)


def box(c):
    c.poly([(6, 10), (22, 10), (22, 23), (6, 23)], BROWN, YELLOW)
    c.poly([(6, 10), (10, 5), (26, 5), (22, 10)], BROWN, (250, 225, 120))
    c.poly([(22, 10), (26, 5), (26, 18), (22, 23)], BROWN, (210, 170, 50))


def photo(c):
    c.rect(5, 6, 25, 22, BLACK, SKY)
    c.poly([(6, 21), (12, 13), (17, 19), (20, 15), (24, 21)], GREEN, GREEN)
    c.circle(20, 10, 2, YELLOW, YELLOW)


def folder(c):
    c.poly([(5, 8), (12, 8), (14, 10), (28, 10), (28, 23), (5, 23)], BROWN, YELLOW)


def tool_bar():
    c = Canvas(12)
    page(c.at(0)); plus(c, 25, 20)                      # new construction
    c.at(1).rect(7, 4, 26, 23, BLACK, WHITE)             # construction list
    for y in (8, 12, 16, 20):
        c.rect(10, y, 23, y, BLUE)
    box(c.at(2)); plus(c, 26, 20)                        # add box
    box(c.at(3)); cross(c, 26, 20)                       # delete box
    photo(c.at(4)); plus(c, 26, 21)                      # add photos
    photo(c.at(5)); cross(c, 26, 21)                     # delete photos
    c.at(6).circle(15, 13, 7, BLACK, WHITE)              # view
    c.circle(15, 13, 3, BLUE, BLUE)
    c.line(20, 18, 26, 24, BLACK, 2)
    c.at(7).rect(5, 5, 28, 22, BLUE, (220, 235, 255))    # reference drawing
    c.line(8, 18, 16, 9, BLUE); c.line(16, 9, 25, 18, BLUE); c.line(8, 18, 25, 18, BLUE)
    c.at(8).poly([(6, 5), (16, 7), (16, 23), (6, 21)], BLACK, (200, 90, 60))   # works documents
    c.poly([(16, 7), (27, 5), (27, 21), (16, 23)], BLACK, (230, 120, 80))
    c.at(9).circle(16, 13, 10, GREY, (230, 230, 240))    # delivery disc
    c.circle(16, 13, 3, GREY, MAGENTA)
    c.line(9, 9, 13, 6, SKY, 2)
    c.at(10).rect(5, 4, 27, 23, BROWN, (120, 60, 30))    # album
    c.rect(9, 7, 23, 19, WHITE, SKY)
    c.poly([(10, 18), (14, 12), (18, 18)], GREEN, GREEN)
    folder(c.at(11))                                     # file manager
    return c


def image_bar():
    c = Canvas(10)
    c.at(0).circle(16, 13, 9, BLACK, WHITE)              # adjust
    c.poly([(16, 4), (16, 22), (12, 20), (9, 16), (8, 12), (10, 8), (13, 5)], BLACK, BLACK)
    photo(c.at(1))                                       # trimming
    c.line(9, 2, 9, 18, RED, 2); c.line(9, 18, 29, 18, RED, 2)
    c.line(3, 9, 23, 9, RED, 2); c.line(23, 9, 23, 25, RED, 2)
    c.at(2).rect(4, 5, 14, 15, BLACK, SKY)               # convert
    c.rect(19, 11, 29, 21, BLACK, YELLOW)
    c.line(14, 18, 18, 18, GREEN, 2); c.line(16, 16, 18, 18, GREEN); c.line(16, 20, 18, 18, GREEN)
    c.at(3).rect(4, 4, 28, 23, GREY)                     # resize
    c.rect(4, 13, 15, 23, BLACK, SKY)
    c.line(17, 11, 26, 6, GREEN, 2)
    photo(c.at(4))                                       # rotate
    c.circle(26, 6, 4, RED)
    c.poly([(28, 9), (31, 7), (30, 11)], RED, RED)
    c.at(5).poly([(4, 22), (14, 5), (14, 22)], BLACK, SKY)   # mirror
    c.poly([(29, 22), (19, 5), (19, 22)], BLACK, WHITE)
    c.line(16, 3, 16, 24, RED)
    c.at(6).rect(3, 7, 16, 20, BLACK, SKY)               # join
    c.rect(17, 7, 30, 20, BLACK, YELLOW)
    c.at(7).rect(3, 5, 15, 21, BLACK, SKY)               # compare
    c.rect(18, 5, 30, 21, BLACK, SKY)
    c.line(15, 24, 18, 24, RED, 2)
    c.at(8).line(8, 22, 24, 6, BROWN, 3)                 # edit
    c.poly([(6, 24), (8, 19), (11, 22)], BLACK, BLACK)
    c.at(9).rect(4, 4, 29, 23, BLACK, SKY)               # full screen
    for (x, y, dx, dy) in ((6, 6, 1, 1), (27, 6, -1, 1), (6, 21, 1, -1), (27, 21, -1, -1)):
        c.line(x, y, x + 4 * dx, y, BLACK, 2); c.line(x, y, x, y + 4 * dy, BLACK, 2)
    return c


def network_bar():
    c = Canvas(2)
    c.at(0)                                              # the user list sits here
    for (x, col) in ((12, BLUE), (21, GREEN)):           # user list
        c.at(1).circle(x, 9, 4, BLACK, (250, 215, 180))
        c.poly([(x - 6, 24), (x - 5, 16), (x + 5, 16), (x + 6, 24)], BLACK, col)
    return c


def small(big, count, w=16, h=15):
    """The menu images: each button scaled down, a pixel kept where most of
    its area is drawn."""
    out = Canvas(count, w, h)
    for i in range(count):
        for y in range(h):
            for x in range(w):
                x0, x1 = x * W // w, max(x * W // w + 1, (x + 1) * W // w)
                y0, y1 = y * H // h, max(y * H // h + 1, (y + 1) * H // h)
                cols = [big.px[yy][i * W + xx] for yy in range(y0, y1) for xx in range(x0, x1)]
                drawn = [c for c in cols if c != MAGENTA]
                if len(drawn) * 2 >= len(cols):
                    out.px[y][i * w + x] = tuple(sum(c[k] for c in drawn) // len(drawn) for k in range(3))
    return out


def splash():
    """The start-up picture: a site photo under a sky, the version and the
    connection texts are written over its lower half by the program."""
    c = Canvas(1, 400, 260)
    for y in range(260):
        t = y / 259
        col = (int(70 + 150 * t), int(120 + 110 * t), int(200 + 45 * t))
        for x in range(400):
            c.put(x, y, col)
    c.rect(28, 36, 188, 150, WHITE, WHITE)                # a photo print
    c.rect(36, 44, 180, 128, GREY, SKY)
    c.poly([(37, 127), (70, 80), (100, 110), (125, 88), (179, 127)], GREEN, (70, 140, 70))
    c.circle(150, 66, 10, YELLOW, YELLOW)
    c.poly([(210, 60), (240, 60), (248, 50), (282, 50), (290, 60), (330, 60), (330, 140), (210, 140)],
           BLACK, (60, 60, 70))                           # a camera
    c.circle(270, 100, 28, BLACK, (30, 30, 35))
    c.circle(270, 100, 18, SKY, (50, 90, 150))
    c.circle(263, 93, 5, WHITE, WHITE)
    c.rect(300, 68, 320, 78, BLACK, YELLOW)
    return c


if __name__ == '__main__':
    splash().save('splash.bmp')
    small(tool_bar(), 12).save('toolbar_small.bmp')
    small(image_bar(), 10).save('imagebar_small.bmp')
    small(network_bar(), 2).save('netbar_small.bmp')
    tool_bar().save('toolbar.bmp')
    image_bar().save('imagebar.bmp')
    network_bar().save('netbar.bmp')
