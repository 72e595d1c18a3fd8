#!/usr/bin/env python3
"""Draws the icons of the cue type check list (32 x 32 PNG, RGBA) into this folder.

One icon per cue kind, named by its icon id; Lyric, Bible, Video DVD, Video Feed,
Slideshow and PDF also get a grey form shown while their entry is disabled. The shapes
come from make_icons.py, so the list reads like the script view.
Run again after changing a design: python3 make_cue_kind_icons.py
"""
import os

from make_icons import (DARK, WHITE, Icon, card, circle, clock, line, lines, note, play, rect, ring, rrect,
                        tri, write_png)

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 32


def book(colour):
    icon = card(colour)
    icon.add(rect(0.48, 0.18, 0.52, 0.82), WHITE)
    icon.add(line(0.5, 0.3, 0.5, 0.55, 0.08), colour)
    return icon.add(rect(0.38, 0.36, 0.62, 0.42), WHITE)


def lyric(colour):
    return note(card(colour))


def picture(colour):
    icon = card(colour)
    icon.add(circle(0.68, 0.32, 0.1), WHITE)
    return icon.add(tri((0.16, 0.82), (0.42, 0.42), (0.66, 0.82)), WHITE)


def film(colour):
    icon = card(colour)
    for i in range(4):
        y = 0.16 + i * 0.2
        icon.add(rect(0.12, y, 0.2, y + 0.1), WHITE).add(rect(0.8, y, 0.88, y + 0.1), WHITE)
    return icon.add(tri((0.38, 0.32), (0.38, 0.68), (0.66, 0.5)), WHITE)


def disc(colour):
    return Icon().add(circle(0.5, 0.5, 0.44), colour).add(ring(0.5, 0.5, 0.3, 0.04), WHITE).add(
        circle(0.5, 0.5, 0.1), WHITE)


def camera(colour):
    icon = Icon().add(rrect(0.06, 0.28, 0.68, 0.76, 0.08), colour)
    icon.add(tri((0.66, 0.52), (0.94, 0.3), (0.94, 0.74)), colour)
    return icon.add(circle(0.26, 0.44, 0.06), WHITE)


def slides(colour):
    icon = Icon().add(rrect(0.18, 0.06, 0.94, 0.7, 0.08), colour)
    icon.add(rrect(0.06, 0.3, 0.82, 0.94, 0.08), WHITE)
    icon.add(rrect(0.1, 0.34, 0.78, 0.9, 0.06), colour)
    return icon.add(rect(0.2, 0.5, 0.66, 0.56, ), WHITE).add(rect(0.2, 0.66, 0.5, 0.72), WHITE)


def web(colour):
    icon = Icon().add(circle(0.5, 0.5, 0.44), colour)
    icon.add(ring(0.5, 0.5, 0.2, 0.06), WHITE)
    return icon.add(rect(0.08, 0.47, 0.92, 0.53), WHITE).add(rect(0.47, 0.08, 0.53, 0.92), WHITE)


def sound(colour):
    icon = Icon().add(rect(0.1, 0.36, 0.3, 0.64), colour).add(tri((0.22, 0.5), (0.56, 0.14), (0.56, 0.86)), colour)
    icon.add(line(0.7, 0.3, 0.76, 0.5, 0.07), colour).add(line(0.76, 0.5, 0.7, 0.7, 0.07), colour)
    return icon.add(line(0.82, 0.2, 0.9, 0.5, 0.07), colour).add(line(0.9, 0.5, 0.82, 0.8, 0.07), colour)


def section(colour):
    icon = Icon().add(rrect(0.06, 0.1, 0.94, 0.34, 0.06), colour)
    icon.add(rrect(0.24, 0.42, 0.94, 0.62, 0.05), colour)
    return icon.add(rrect(0.24, 0.7, 0.94, 0.9, 0.05), colour)


def loop(colour):
    icon = Icon().add(lambda u, v: ring(0.5, 0.5, 0.4, 0.12)(u, v) and not (u > 0.5 and v < 0.5), colour)
    return icon.add(tri((0.62, 0.02), (0.62, 0.38), (0.9, 0.2)), colour)


def speaker_control(colour):
    icon = sound(colour)
    return icon.add(rect(0.1, 0.86, 0.9, 0.94), DARK)


def comment(colour):
    icon = Icon().add(rrect(0.06, 0.1, 0.94, 0.7, 0.14), colour)
    icon.add(tri((0.22, 0.6), (0.22, 0.92), (0.5, 0.64)), colour)
    return lines(icon, 2)


def colour_card(fill, edge):
    return Icon().add(rrect(0.06, 0.06, 0.94, 0.94, 0.12), edge).add(rrect(0.14, 0.14, 0.86, 0.86, 0.08), fill)


def pdf(colour):
    icon = Icon().add(rrect(0.14, 0.04, 0.86, 0.96, 0.06), colour)
    icon.add(tri((0.62, 0.04), (0.86, 0.28), (0.86, 0.04)), WHITE)
    return lines(icon, 3)


# Icon id, drawing, colour; the grey forms of the disabled entries.
GREY = (150, 150, 150)
ICONS = [
    (312, lyric, (123, 31, 162)),
    (313, book, (121, 85, 72)),
    (314, lambda c: lines(card(c)), (52, 101, 164)),
    (315, picture, (46, 125, 50)),
    (316, lambda c: play(c), (255, 143, 0)),
    (317, film, (198, 40, 40)),
    (318, disc, (0, 131, 143)),
    (319, camera, (69, 90, 100)),
    (320, slides, (230, 81, 0)),
    (327, web, (21, 101, 192)),
    (321, sound, (0, 121, 107)),
    (326, section, (94, 53, 177)),
    (322, loop, (63, 81, 181)),
    (323, speaker_control, (0, 121, 107)),
    (311, comment, (249, 168, 37)),
    (324, lambda c: colour_card((0, 0, 0), c), (120, 120, 120)),
    (325, lambda c: colour_card((255, 255, 255), c), (120, 120, 120)),
    (386, pdf, (183, 28, 28)),
    # Disabled forms.
    (328, lyric, GREY),
    (329, book, GREY),
    (331, disc, GREY),
    (332, camera, GREY),
    (330, slides, GREY),
    (387, pdf, GREY),
]


def main():
    for icon_id, draw, colour in ICONS:
        px = draw(colour).render(SIZE)
        write_png(os.path.join(HERE, "%d.png" % icon_id), SIZE, SIZE, px)


if __name__ == "__main__":
    main()
