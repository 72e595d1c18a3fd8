#!/usr/bin/env python3
"""Draws the tab icons of the cue properties box (16 x 16 PNG, RGBA) into this folder.

One icon per page, named by its icon id: Cue 651, Foreground 652, Background 654,
Soundtrack 673, Command 657, Stage 682, Data 658, Script Control 156 (Sound Control
uses the cue kind icon 323). Run again after changing a design: python3 make_tab_icons.py
"""
import os

from make_icons import DARK, WHITE, Icon, card, circle, clock, line, lines, note, rect, ring, rrect, tri, write_png

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 16
BLUE = (40, 100, 200, 255)
GREEN = (40, 150, 70, 255)
ORANGE = (220, 130, 30, 255)
PURPLE = (130, 70, 180, 255)
GREY = (110, 110, 110, 255)


def cue():
    return lines(card(BLUE))


def foreground():
    icon = Icon().add(rrect(0.05, 0.3, 0.7, 0.95, 0.08), (170, 170, 170, 255))
    return icon.add(rrect(0.3, 0.05, 0.95, 0.7, 0.08), BLUE)


def background():
    icon = Icon().add(rrect(0.05, 0.3, 0.7, 0.95, 0.08), GREEN)
    return icon.add(rrect(0.3, 0.05, 0.95, 0.7, 0.08), (190, 190, 190, 255))


def soundtrack():
    return note(Icon().add(circle(0.5, 0.5, 0.48), ORANGE))


def command():
    icon = Icon().add(rrect(0.05, 0.15, 0.95, 0.85, 0.1), DARK)
    icon.add(line(0.2, 0.35, 0.4, 0.5, 0.08), WHITE)
    icon.add(line(0.4, 0.5, 0.2, 0.65, 0.08), WHITE)
    return icon.add(rect(0.5, 0.62, 0.8, 0.7), WHITE)


def stage():
    icon = Icon().add(rrect(0.05, 0.1, 0.95, 0.75, 0.08), PURPLE)
    icon.add(rect(0.4, 0.75, 0.6, 0.88), GREY)
    return icon.add(rect(0.25, 0.88, 0.75, 0.95), GREY)


def data():
    icon = Icon().add(rrect(0.15, 0.05, 0.85, 0.95, 0.08), (240, 240, 240, 255))
    icon.add(ring(0.5, 0.5, 0.45, 0.04), GREY)
    for y in (0.3, 0.5, 0.7):
        icon.add(rect(0.28, y - 0.03, 0.72, y + 0.03), BLUE)
    return icon


def script_control():
    return clock(GREEN)


def main():
    for ident, make in ((651, cue), (652, foreground), (654, background), (673, soundtrack), (657, command),
                        (682, stage), (658, data), (156, script_control)):
        write_png(os.path.join(HERE, f"{ident}.png"), SIZE, SIZE, make().render(SIZE))


if __name__ == "__main__":
    main()
