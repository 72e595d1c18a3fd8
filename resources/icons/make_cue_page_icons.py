#!/usr/bin/env python3
"""Draws the icons beside the Cue page's controls of the cue properties box (16 x 16 PNG,
RGBA) into this folder, named by icon id: transition effect 660, direction or subtype
661, speed 662, advance type 663, duration 664. Run again after changing a design:
python3 make_cue_page_icons.py
"""
import os

from make_icons import WHITE, Icon, circle, line, rect, rrect, tri, write_png

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 16
BLUE = (40, 100, 200, 255)
PALE = (150, 185, 235, 255)
GREEN = (40, 150, 70, 255)
ORANGE = (220, 130, 30, 255)
GREY = (110, 110, 110, 255)


def effect():
    # One picture dissolving into the next.
    icon = Icon().add(rrect(0.04, 0.28, 0.62, 0.9, 0.08), PALE)
    return icon.add(rrect(0.38, 0.1, 0.96, 0.72, 0.08), BLUE)


def subtype():
    # The direction of the wipe.
    icon = Icon().add(rrect(0.04, 0.14, 0.96, 0.86, 0.08), PALE)
    icon.add(line(0.18, 0.5, 0.62, 0.5, 0.14), BLUE)
    return icon.add(tri((0.56, 0.26), (0.56, 0.74), (0.86, 0.5)), BLUE)


def speed():
    # A gauge with its needle.
    icon = Icon().add(circle(0.5, 0.6, 0.46), GREY).add(circle(0.5, 0.6, 0.36), WHITE)
    icon.add(line(0.5, 0.6, 0.78, 0.32, 0.1), ORANGE)
    return icon.add(circle(0.5, 0.6, 0.08), GREY)


def advance():
    # On to the next cue.
    icon = Icon().add(tri((0.1, 0.14), (0.1, 0.86), (0.62, 0.5)), GREEN)
    return icon.add(rect(0.7, 0.14, 0.86, 0.86), GREEN)


def duration():
    # An hourglass.
    icon = Icon().add(rect(0.18, 0.04, 0.82, 0.14), GREY).add(rect(0.18, 0.86, 0.82, 0.96), GREY)
    icon.add(tri((0.26, 0.14), (0.74, 0.14), (0.5, 0.5)), ORANGE)
    return icon.add(tri((0.5, 0.5), (0.26, 0.86), (0.74, 0.86)), ORANGE)


def main():
    for ident, make in ((660, effect), (661, subtype), (662, speed), (663, advance), (664, duration)):
        write_png(os.path.join(HERE, f"{ident}.png"), SIZE, SIZE, make().render(SIZE))


if __name__ == "__main__":
    main()
