#!/usr/bin/env python3
"""Draws the pictures of the buttons inside the cue editor's property grids (16 x 16 PNG,
RGBA) into this folder, named by their ids: the font dialog 677, the text effects 152,
marking the player's frame 626 and inserting the copyright sign 153. Run again after
changing a design: python3 make_grid_button_icons.py
"""
import os

from make_icons import Icon, line, rect, ring, rrect, tri, write_png

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 16
DARK = (50, 50, 50, 255)
BLUE = (40, 100, 200, 255)
GREY = (150, 150, 150, 255)
ORANGE = (220, 130, 30, 255)
WHITE = (255, 255, 255, 255)


def letter_a(icon, colour, dx=0.0, dy=0.0):
    icon.add(line(0.2 + dx, 0.88 + dy, 0.5 + dx, 0.12 + dy, 0.15), colour)
    icon.add(line(0.5 + dx, 0.12 + dy, 0.8 + dx, 0.88 + dy, 0.15), colour)
    return icon.add(line(0.33 + dx, 0.62 + dy, 0.67 + dx, 0.62 + dy, 0.12), colour)


def font():
    # A letter over the line it sits on.
    icon = letter_a(Icon(), DARK, dy=-0.06)
    return icon.add(rect(0.1, 0.88, 0.9, 0.96), BLUE)


def effects():
    # A letter with its shadow.
    icon = letter_a(Icon(), GREY, dx=0.07, dy=0.05)
    return letter_a(icon, BLUE, dx=-0.05, dy=-0.04)


def mark_frame():
    # A film frame and the mark set on it.
    icon = Icon().add(rrect(0.06, 0.3, 0.94, 0.96, 0.06), DARK)
    for x in (0.14, 0.36, 0.58, 0.8):
        icon.add(rect(x, 0.35, x + 0.08, 0.43), WHITE).add(rect(x, 0.83, x + 0.08, 0.91), WHITE)
    icon.add(rect(0.16, 0.5, 0.84, 0.76), GREY)
    return icon.add(tri((0.3, 0.0), (0.7, 0.0), (0.5, 0.3)), ORANGE)


def copyright_sign():
    # The sign itself: a C inside a ring.
    icon = Icon().add(ring(0.5, 0.5, 0.47, 0.1), DARK)
    c = ring(0.5, 0.5, 0.26, 0.1)
    return icon.add(lambda u, v: c(u, v) and not (u > 0.55 and abs(v - 0.5) < 0.12), DARK)


def main():
    for ident, make in ((677, font), (152, effects), (626, mark_frame), (153, copyright_sign)):
        write_png(os.path.join(HERE, f"{ident}.png"), SIZE, SIZE, make().render(SIZE))


if __name__ == "__main__":
    main()
