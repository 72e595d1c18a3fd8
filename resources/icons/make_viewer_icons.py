#!/usr/bin/env python3
"""Draws the viewers' icons (PNG, RGBA) into this folder.

13325: the stage icon beside the buttons of stage sources (drawn at 32 pixels, scaled
down to the screen's size). 343, 344, 345: the viewer panes' title icons for the
layouts Deuce, Solo and Quad (16 pixels; red 237, green 235, blue 215 is see-through).
Run again after changing a design: python3 make_viewer_icons.py
"""
import os

from make_icons import Icon, rect, rrect, write_png

HERE = os.path.dirname(os.path.abspath(__file__))
MASK = (237, 235, 215, 255)
FRAME = (60, 60, 60, 255)
SCREEN = (70, 130, 200, 255)


def stage():
    # A floor monitor: a wedge with a lit screen.
    return (Icon().add(rrect(0.06, 0.22, 0.94, 0.86, 0.08), FRAME)
            .add(rect(0.14, 0.3, 0.86, 0.66), (250, 220, 90, 255))
            .add(rect(0.2, 0.38, 0.62, 0.44), FRAME).add(rect(0.2, 0.5, 0.8, 0.56), FRAME)
            .add(rect(0.3, 0.86, 0.7, 0.94), FRAME))


def boxes(columns, rows):
    icon = Icon().add(rect(0.0, 0.0, 1.0, 1.0), MASK).add(rect(0.06, 0.16, 0.94, 0.84), FRAME)
    w, h = 0.88 / columns, 0.68 / rows
    for c in range(columns):
        for r in range(rows):
            x0, y0 = 0.06 + c * w, 0.16 + r * h
            icon.add(rect(x0 + 0.05, y0 + 0.05, x0 + w - 0.05, y0 + h - 0.05), SCREEN)
    return icon


def main():
    write_png(os.path.join(HERE, "13325.png"), 32, 32, stage().render(32))
    for file_id, icon in ((343, boxes(2, 1)), (344, boxes(1, 1)), (345, boxes(2, 2))):
        # The mask colour stays exact: no blending at the edges of the see-through part.
        write_png(os.path.join(HERE, "%d.png" % file_id), 16, 16, icon.render(16, samples=1))


if __name__ == "__main__":
    main()
