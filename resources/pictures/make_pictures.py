#!/usr/bin/env python3
"""Draws the program's placeholder pictures (PNG, 24 bits) into this folder.

Plain shapes on a dark card, so they read at thumbnail size and need no language.
Run again after changing a design: python3 make_pictures.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0] for _ in range(w * h)]

    def gradient(self, top, bottom):
        for y in range(self.h):
            t = y / max(1, self.h - 1)
            c = [top[i] + (bottom[i] - top[i]) * t for i in range(3)]
            for x in range(self.w):
                self.px[y * self.w + x] = list(c)

    def shape(self, inside, box, colour, samples=3):
        """Paints the pixels where inside(x, y) holds, antialiased by supersampling."""
        x0, y0, x1, y1 = (max(0, int(box[0]) - 1), max(0, int(box[1]) - 1),
                          min(self.w, int(box[2]) + 2), min(self.h, int(box[3]) + 2))
        offs = [(i + 0.5) / samples for i in range(samples)]
        n = samples * samples
        for y in range(y0, y1):
            for x in range(x0, x1):
                hit = 0
                for oy in offs:
                    for ox in offs:
                        if inside(x + ox, y + oy):
                            hit += 1
                if hit:
                    a = hit / n
                    p = self.px[y * self.w + x]
                    for i in range(3):
                        p[i] = p[i] * (1 - a) + colour[i] * a

    def save(self, name):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                raw.extend(max(0, min(255, int(round(v)))) for v in self.px[y * self.w + x])

        def chunk(kind, data):
            c = struct.pack(">I", len(data)) + kind + data
            return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        png += chunk(b"IEND", b"")
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(png)


# Shape predicates -----------------------------------------------------------------

def rect(x0, y0, x1, y1):
    return (lambda x, y: x0 <= x < x1 and y0 <= y < y1), (x0, y0, x1, y1)


def rrect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside, (x0, y0, x1, y1)


def circle(cx, cy, r):
    return (lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r), (cx - r, cy - r, cx + r, cy + r)


def ring(cx, cy, r0, r1, start=-180, end=180):
    def inside(x, y):
        d = (x - cx) ** 2 + (y - cy) ** 2
        if not (r0 * r0 <= d <= r1 * r1):
            return False
        a = math.degrees(math.atan2(y - cy, x - cx))
        return start <= a <= end
    return inside, (cx - r1, cy - r1, cx + r1, cy + r1)


def poly(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]

    def inside(x, y):
        c = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                c = not c
            j = i
        return c
    return inside, (min(xs), min(ys), max(xs), max(ys))


BG_TOP = (52, 62, 78)
BG_BOTTOM = (26, 31, 40)
CARD = (70, 82, 100)
LIGHT = (232, 236, 242)


def base(w=640, h=480):
    c = Canvas(w, h)
    c.gradient(BG_TOP, BG_BOTTOM)
    m = w // 8
    c.shape(*rrect(m, m * 3 // 4, w - m, h - m * 3 // 4, w // 20), CARD)
    return c


def flash():  # 232: a lightning bolt
    c = base()
    c.shape(*poly([(350, 110), (240, 260), (310, 260), (280, 370), (400, 210), (330, 210), (370, 110)]),
            (245, 160, 60))
    c.save("232.png")


def sound():  # 233: a loudspeaker with two sound waves
    c = base()
    c.shape(*rect(200, 200, 250, 280), LIGHT)
    c.shape(*poly([(245, 200), (320, 140), (320, 340), (245, 280)]), LIGHT)
    c.shape(*ring(330, 240, 40, 58, -50, 50), LIGHT)
    c.shape(*ring(330, 240, 80, 98, -50, 50), LIGHT)
    c.save("233.png")


def comment():  # 234: a speech bubble with three dots
    c = base()
    c.shape(*rrect(190, 140, 450, 310, 40), (250, 236, 170))
    c.shape(*poly([(240, 300), (300, 300), (225, 360)]), (250, 236, 170))
    for x in (260, 320, 380):
        c.shape(*circle(x, 225, 16), (90, 84, 60))
    c.save("234.png")


def script_control():  # 235: a gear
    c = base()
    col = (150, 200, 240)
    cx, cy = 320, 240
    for k in range(8):
        a = math.radians(k * 45)
        ca, sa = math.cos(a), math.sin(a)
        pts = []
        for (u, v) in ((70, -18), (118, -14), (118, 14), (70, 18)):
            pts.append((cx + u * ca - v * sa, cy + u * sa + v * ca))
        c.shape(*poly(pts), col)
    c.shape(*circle(cx, cy, 90), col)
    c.shape(*circle(cx, cy, 38), CARD)
    c.save("235.png")


def sound_control():  # 533: three mixer faders
    c = base()
    for i, knob in enumerate((300, 200, 260)):
        x = 240 + i * 80
        c.shape(*rrect(x - 6, 130, x + 6, 350, 6), (30, 36, 46))
        c.shape(*rrect(x - 28, knob - 14, x + 28, knob + 14, 6), LIGHT)
    c.save("533.png")


def drawing():  # 1018: an hourglass while a thumbnail is being drawn
    c = Canvas(240, 180)
    c.gradient(BG_TOP, BG_BOTTOM)
    c.shape(*rect(85, 38, 155, 46), LIGHT)
    c.shape(*rect(85, 134, 155, 142), LIGHT)
    c.shape(*poly([(92, 46), (148, 46), (124, 90), (148, 134), (92, 134), (116, 90)]), (200, 208, 220))
    c.shape(*poly([(104, 60), (136, 60), (120, 84)]), (240, 200, 110))
    c.shape(*poly([(120, 102), (138, 128), (102, 128)]), (240, 200, 110))
    c.save("1018.png")


def pdf():  # 2102: a page with a folded corner and a red band
    c = base()
    c.shape(*poly([(235, 100), (365, 100), (405, 140), (405, 380), (235, 380)]), (248, 248, 248))
    c.shape(*poly([(365, 100), (405, 140), (365, 140)]), (200, 200, 205))
    c.shape(*rect(235, 300, 405, 340), (200, 40, 40))
    for y in (160, 190, 220, 250):
        c.shape(*rect(260, y, 380, y + 10), (170, 175, 185))
    c.save("2102.png")


def slides():  # 2105: a screen on a stand showing a slide
    c = base()
    c.shape(*rrect(170, 110, 470, 310, 10), (20, 24, 30))
    c.shape(*rect(182, 122, 458, 298), (240, 242, 246))
    c.shape(*rect(200, 140, 440, 168), (60, 120, 200))
    for y in (190, 220, 250):
        c.shape(*circle(212, y + 5, 6), (60, 120, 200))
        c.shape(*rect(228, y, 400, y + 10), (160, 166, 178))
    c.shape(*rect(312, 310, 328, 350), (20, 24, 30))
    c.shape(*rrect(260, 350, 380, 366, 6), (20, 24, 30))
    c.save("2105.png")


def section(name, closing):  # 2120 / 2121: an opening or closing bracket before stripes
    c = base()
    col = (130, 210, 160)
    bx = 420 if closing else 200
    sign = -1 if closing else 1
    c.shape(*rect(min(bx, bx + sign * 20), 120, max(bx, bx + sign * 20), 360), col)
    for y in (120, 340):
        c.shape(*rect(min(bx, bx + sign * 60), y, max(bx, bx + sign * 60), y + 20), col)
    for i, y in enumerate((170, 230, 290)):
        x0 = 250 if not closing else 200
        c.shape(*rrect(x0, y, x0 + 190 - i * 30 * (0 if closing else 1), y + 22, 8), LIGHT)
    c.save(name)


if __name__ == "__main__":
    flash()
    sound()
    comment()
    script_control()
    sound_control()
    drawing()
    pdf()
    slides()
    section("2120.png", False)
    section("2121.png", True)
