#!/usr/bin/env python3
"""Draws the script view's icon strips (PNG, RGBA) into this folder.

43 icons in six strips, each at 16, 20 and 24 pixels; a strip file is named by its
bitmap id. Plain shapes, so they read at list size and need no language.
Run again after changing a design: python3 make_icons.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# Strips: (first icon, count, file ids at 16, 20, 24 pixels).
STRIPS = [
    (0, 18, (1003, 29966, 494)),
    (18, 16, (160, 29967, 29968)),
    (34, 2, (14478, 29969, 29970)),
    (36, 4, (14479, 29971, 29972)),
    (40, 1, (6080, 29973, 29974)),
    (41, 2, (694, 29975, 29976)),
]


class Icon:
    """An icon drawn on a unit square (0..1) and rendered with supersampling."""

    def __init__(self):
        self.ops = []

    def add(self, inside, colour):
        self.ops.append((inside, colour))
        return self

    def render(self, size, samples=4):
        px = []
        for y in range(size):
            for x in range(size):
                acc = [0.0, 0.0, 0.0, 0.0]
                for sy in range(samples):
                    for sx in range(samples):
                        u = (x + (sx + 0.5) / samples) / size
                        v = (y + (sy + 0.5) / samples) / size
                        c = None
                        for inside, colour in self.ops:
                            if inside(u, v):
                                c = colour
                        if c:
                            acc[0] += c[0]
                            acc[1] += c[1]
                            acc[2] += c[2]
                            acc[3] += 1
                n = samples * samples
                a = acc[3] / n
                if acc[3]:
                    px.append((int(acc[0] / acc[3]), int(acc[1] / acc[3]), int(acc[2] / acc[3]), int(a * 255)))
                else:
                    px.append((0, 0, 0, 0))
        return px


def rect(x0, y0, x1, y1):
    return lambda u, v: x0 <= u <= x1 and y0 <= v <= y1


def rrect(x0, y0, x1, y1, r):
    def inside(u, v):
        if not (x0 <= u <= x1 and y0 <= v <= y1):
            return False
        cx = min(max(u, x0 + r), x1 - r)
        cy = min(max(v, y0 + r), y1 - r)
        return (u - cx) ** 2 + (v - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda u, v: (u - cx) ** 2 + (v - cy) ** 2 <= r * r


def ring(cx, cy, r, w):
    return lambda u, v: (r - w) ** 2 <= (u - cx) ** 2 + (v - cy) ** 2 <= r * r


def tri(a, b, c):
    def side(p, q, u, v):
        return (q[0] - p[0]) * (v - p[1]) - (q[1] - p[1]) * (u - p[0])
    def inside(u, v):
        d1, d2, d3 = side(a, b, u, v), side(b, c, u, v), side(c, a, u, v)
        neg = d1 < 0 or d2 < 0 or d3 < 0
        pos = d1 > 0 or d2 > 0 or d3 > 0
        return not (neg and pos)
    return inside


def line(x0, y0, x1, y1, w):
    def inside(u, v):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((u - x0) * dx + (v - y0) * dy) / (dx * dx + dy * dy)))
        return (u - x0 - t * dx) ** 2 + (v - y0 - t * dy) ** 2 <= (w / 2) ** 2
    return inside


WHITE = (255, 255, 255)
DARK = (60, 60, 60)
# The palette and size of the 32 x 32 pictures the other scripts of this folder draw.
SIZE = 32
INK = (52, 101, 164)
PAPER = (250, 250, 250)
EDGE = (96, 96, 96)
GOLD = (222, 170, 40)
RED = (190, 50, 45)


def card(colour):
    return Icon().add(rrect(0.06, 0.06, 0.94, 0.94, 0.16), colour)


def lines(icon, n=3):
    for i in range(n):
        y = 0.3 + i * 0.2
        icon.add(rect(0.24, y, 0.76 if i < n - 1 else 0.56, y + 0.08), WHITE)
    return icon


def note(icon):
    icon.add(circle(0.38, 0.68, 0.12), WHITE).add(rect(0.46, 0.24, 0.54, 0.68), WHITE)
    return icon.add(rect(0.46, 0.22, 0.74, 0.3), WHITE)


def play(colour):
    return Icon().add(tri((0.22, 0.12), (0.22, 0.88), (0.86, 0.5)), colour)


def clock(colour):
    return (Icon().add(circle(0.5, 0.5, 0.44), colour).add(circle(0.5, 0.5, 0.34), WHITE)
            .add(line(0.5, 0.5, 0.5, 0.24, 0.09), colour).add(line(0.5, 0.5, 0.7, 0.5, 0.09), colour))


def icons():
    out = {}
    out[0] = lines(card((52, 101, 164)))                              # text
    out[1] = card((120, 72, 40)).add(rect(0.46, 0.2, 0.54, 0.8), WHITE).add(rect(0.3, 0.36, 0.7, 0.44), WHITE)  # Bible
    out[2] = (card((46, 139, 87)).add(tri((0.16, 0.8), (0.42, 0.4), (0.62, 0.8)), WHITE)
              .add(tri((0.46, 0.8), (0.66, 0.5), (0.84, 0.8)), WHITE).add(circle(0.7, 0.3, 0.09), WHITE))  # picture
    out[3] = card((178, 34, 34)).add(tri((0.34, 0.26), (0.34, 0.74), (0.74, 0.5)), WHITE)   # video
    out[4] = note(card((218, 120, 20)))                                # sound
    out[5] = note(card((106, 61, 154)))                                # lyric
    out[6] = card((150, 150, 150)).add(rect(0.2, 0.28, 0.8, 0.36), WHITE).add(rect(0.2, 0.5, 0.6, 0.58), WHITE)   # comment
    out[7] = card((90, 90, 90)).add(ring(0.5, 0.5, 0.3, 0.1), WHITE).add(tri((0.62, 0.1), (0.62, 0.38), (0.86, 0.24)), WHITE)  # script control
    out[8] = card((0, 128, 128)).add(circle(0.35, 0.5, 0.12), WHITE).add(circle(0.65, 0.5, 0.12), WHITE)   # animation
    out[9] = card((200, 90, 30)).add(rect(0.2, 0.24, 0.8, 0.64), WHITE).add(rect(0.46, 0.64, 0.54, 0.82), WHITE)  # show
    out[10] = card((70, 70, 120)).add(rect(0.2, 0.2, 0.8, 0.32), WHITE).add(rect(0.3, 0.44, 0.8, 0.52), WHITE).add(rect(0.3, 0.64, 0.8, 0.72), WHITE)  # section
    out[11] = lines(card((80, 110, 160)), 2)                          # database text
    out[12] = lines(card((100, 100, 170)), 2)
    out[13] = card((30, 110, 190)).add(ring(0.5, 0.5, 0.32, 0.08), WHITE).add(rect(0.18, 0.46, 0.82, 0.54), WHITE)  # web
    out[14] = note(card((150, 100, 40))).add(line(0.62, 0.66, 0.84, 0.44, 0.08), WHITE)   # sound control
    out[15] = card((20, 20, 20)).add(circle(0.36, 0.5, 0.16), (230, 190, 40)).add(rect(0.5, 0.46, 0.84, 0.54), (230, 190, 40))  # key
    out[16] = lines(card((120, 120, 120)), 2)
    out[17] = card((190, 30, 30)).add(rect(0.24, 0.2, 0.76, 0.8), WHITE).add(rect(0.32, 0.34, 0.68, 0.4), (190, 30, 30))  # PDF
    for i in range(18, 24):
        out[i] = card((110, 110, 110 + 20 * (i - 18)))
    out[24] = clock((40, 120, 200))                                    # timed advance
    out[25] = Icon().add(circle(0.5, 0.5, 0.36), (120, 120, 120)).add(circle(0.5, 0.5, 0.2), WHITE)   # manual
    out[26] = Icon().add(tri((0.1, 0.2), (0.1, 0.8), (0.5, 0.5)), (40, 160, 60)).add(tri((0.5, 0.2), (0.5, 0.8), (0.9, 0.5)), (40, 160, 60))  # immediate
    out[27] = play((30, 150, 60))                                      # play
    for i in (28, 29, 30):
        out[i] = play((120, 120, 120))
    out[31] = Icon().add(rect(0.12, 0.2, 0.88, 0.8), (46, 139, 87)).add(rect(0.62, 0.2, 0.88, 0.8), DARK)   # end of background
    out[32] = Icon().add(rect(0.12, 0.2, 0.88, 0.8), (178, 34, 34)).add(rect(0.62, 0.2, 0.88, 0.8), DARK)   # end of foreground
    out[33] = note(Icon().add(rrect(0.06, 0.06, 0.94, 0.94, 0.16), (218, 120, 20))).add(rect(0.7, 0.1, 0.9, 0.9), DARK)  # end of soundtrack
    out[34] = Icon().add(rect(0.18, 0.18, 0.82, 0.82), DARK).add(rect(0.24, 0.24, 0.76, 0.76), WHITE).add(rect(0.32, 0.46, 0.68, 0.54), DARK)  # expanded (-)
    out[35] = (Icon().add(rect(0.18, 0.18, 0.82, 0.82), DARK).add(rect(0.24, 0.24, 0.76, 0.76), WHITE)
               .add(rect(0.32, 0.46, 0.68, 0.54), DARK).add(rect(0.46, 0.32, 0.54, 0.68), DARK))   # collapsed (+)
    out[36] = Icon().add(rrect(0.12, 0.12, 0.88, 0.88, 0.1), (178, 34, 34)).add(rect(0.3, 0.3, 0.7, 0.38), WHITE).add(rect(0.3, 0.3, 0.38, 0.72), WHITE)   # foreground
    out[37] = Icon().add(rrect(0.12, 0.12, 0.88, 0.88, 0.1), (46, 139, 87)).add(tri((0.2, 0.8), (0.5, 0.34), (0.8, 0.8)), WHITE)   # background
    out[38] = Icon().add(rrect(0.12, 0.12, 0.88, 0.88, 0.1), (90, 90, 90)).add(line(0.3, 0.3, 0.52, 0.5, 0.1), WHITE).add(line(0.52, 0.5, 0.3, 0.7, 0.1), WHITE)  # command
    out[39] = note(Icon().add(rrect(0.12, 0.12, 0.88, 0.88, 0.1), (218, 120, 20)))    # soundtrack
    out[40] = Icon().add(circle(0.5, 0.5, 0.3), (200, 160, 0))
    out[41] = note(Icon().add(rrect(0.12, 0.12, 0.88, 0.88, 0.1), (200, 200, 200)))   # no soundtrack
    out[42] = Icon().add(rrect(0.12, 0.12, 0.88, 0.88, 0.1), (200, 200, 200)).add(line(0.3, 0.3, 0.52, 0.5, 0.1), WHITE).add(line(0.52, 0.5, 0.3, 0.7, 0.1), WHITE)  # no command
    return out


def write_png(path, width, height, pixels):
    raw = b"".join(b"\x00" + b"".join(struct.pack("BBBB", *pixels[y * width + x]) for x in range(width))
                   for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    drawn = icons()
    for first, count, ids in STRIPS:
        for size, file_id in zip((16, 20, 24), ids):
            strip = [(0, 0, 0, 0)] * (size * count * size)
            for k in range(count):
                px = drawn[first + k].render(size)
                for y in range(size):
                    for x in range(size):
                        strip[y * size * count + k * size + x] = px[y * size + x]
            write_png(os.path.join(HERE, "%d.png" % file_id), size * count, size, strip)


if __name__ == "__main__":
    main()
