#!/usr/bin/env python3
"""Draws the play box background (688.png, 288 x 72, 24 bits) into this folder.

A dark rounded panel with a black well under the position read-out; magenta (255, 0, 255)
marks what the box leaves transparent. Run again after changing it:
python3 make_playbox_picture.py
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 288, 72
MAGENTA = (255, 0, 255)


def inside_round_rect(x, y, x0, y0, x1, y1, r):
    if x < x0 or x >= x1 or y < y0 or y >= y1:
        return False
    cx = min(max(x + 0.5, x0 + r), x1 - r)
    cy = min(max(y + 0.5, y0 + r), y1 - r)
    return (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r


def pixel(x, y):
    if not inside_round_rect(x, y, 1, 1, W - 1, H - 1, 10):
        return MAGENTA
    if not inside_round_rect(x, y, 2, 2, W - 2, H - 2, 9):
        return (120, 120, 128)          # light rim
    t = y / (H - 1)
    base = (int(58 - 26 * t), int(60 - 26 * t), int(68 - 28 * t))
    if inside_round_rect(x, y, 108, 26, 266, 42, 4):
        return (0, 0, 0)                # well under the time read-out
    if y == 44 and 12 <= x < 266:
        return (90, 90, 100)            # divider above the source row
    return base


def main():
    raw = bytearray()
    for y in range(H):
        raw.append(0)
        for x in range(W):
            raw.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(os.path.join(HERE, "688.png"), "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
