#!/usr/bin/env python3
"""Draws the pictures of the Song Deck Updates dialog (320 x 240, 24 bits) into this folder.

270: the song deck's list with a globe (the online sources); 29977: a treble-clef mark
beside a search field and result rows; 29978: a plan, its items as rows with an add mark.
Run again after changing a design: python3 make_songdeck_pictures.py
"""
from make_pictures import Canvas, BG_BOTTOM, BG_TOP, CARD, LIGHT, circle, poly, rect, ring, rrect

W, H = 320, 240
BLUE = (70, 130, 220)
GREEN = (90, 190, 110)


def card():
    c = Canvas(W, H)
    c.gradient(BG_TOP, BG_BOTTOM)
    c.shape(*rrect(24, 20, W - 24, H - 20, 14), CARD)
    return c


def rows(c, x0, y0, count, width):
    for i in range(count):
        c.shape(*rrect(x0, y0 + i * 30, x0 + width - i * 12, y0 + i * 30 + 16, 6), LIGHT)


def clef(c, cx, cy, colour):
    c.shape(*ring(cx, cy + 10, 12, 18), colour)
    c.shape(*rect(cx + 10, cy - 34, cx + 16, cy + 36), colour)
    c.shape(*circle(cx + 4, cy + 38, 8), colour)


def plus(c, cx, cy, colour):
    c.shape(*circle(cx, cy, 16), colour)
    c.shape(*rect(cx - 9, cy - 3, cx + 9, cy + 3), LIGHT)
    c.shape(*rect(cx - 3, cy - 9, cx + 3, cy + 9), LIGHT)


def overview():  # 270
    c = card()
    rows(c, 50, 60, 4, 130)
    c.shape(*ring(236, 118, 40, 48), BLUE)
    c.shape(*ring(236, 118, 0, 48, -100, -80), BLUE)
    c.shape(*rect(188, 114, 284, 122), BLUE)
    c.shape(*rect(232, 70, 240, 166), BLUE)
    c.save("270.png")


def song_search():  # 29977
    c = card()
    c.shape(*rrect(50, 40, 270, 66, 10), LIGHT)
    c.shape(*ring(250, 52, 6, 9), CARD)
    c.shape(*poly([(255, 57), (259, 55), (266, 62), (262, 64)]), CARD)
    rows(c, 90, 90, 3, 170)
    clef(c, 62, 120, BLUE)
    plus(c, 66, 186, GREEN)
    c.save("29977.png")


def plan():  # 29978
    c = card()
    c.shape(*rrect(50, 40, 190, 62, 8), BLUE)
    rows(c, 50, 84, 4, 170)
    plus(c, 252, 100, GREEN)
    clef(c, 246, 160, BLUE)
    c.save("29978.png")


if __name__ == "__main__":
    overview()
    song_search()
    plan()
