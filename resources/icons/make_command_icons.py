#!/usr/bin/env python3
"""Draws the command pictures of the menus and tool bars (32 x 32 PNG, RGBA) into this
folder, each named by its command id. The program scales them for 16-pixel menus.
Run again after changing a design: python3 make_command_icons.py
"""
import math
import os

from make_icons import EDGE, GOLD, INK, PAPER, RED, SIZE, WHITE, Icon, circle, line, rect, ring, rrect, tri, write_png

HERE = os.path.dirname(os.path.abspath(__file__))
CLEAR = None   # a shape in this colour cuts through what lies below it


def page(icon, x0, y0, x1, y1, fold=0.18):
    """A sheet with a folded top-right corner and an outline."""
    icon.add(rect(x0, y0, x1, y1), EDGE)
    icon.add(rect(x0 + 0.05, y0 + 0.05, x1 - 0.05, y1 - 0.05), PAPER)
    icon.add(tri((x1 - fold, y0), (x1 + 0.01, y0), (x1 + 0.01, y0 + fold)), CLEAR)
    icon.add(tri((x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)), EDGE)
    return icon


def text_lines(icon, x0, x1, y0, n, colour=INK):
    for i in range(n):
        y = y0 + i * 0.13
        icon.add(rect(x0, y, x1 if i < n - 1 else (x0 + x1) / 2, y + 0.05), colour)
    return icon


def arc(cx, cy, r, w, start, end):
    """A ring between two angles (degrees, counter-clockwise from the right, y up)."""
    def inside(u, v):
        d = math.hypot(u - cx, v - cy)
        if not (r - w <= d <= r):
            return False
        a = math.degrees(math.atan2(cy - v, u - cx)) % 360
        return start <= a <= end if start <= end else a >= start or a <= end
    return inside


def new_script():
    icon = page(Icon(), 0.18, 0.06, 0.82, 0.94)
    return icon.add(circle(0.72, 0.74, 0.16), GOLD).add(rect(0.69, 0.64, 0.75, 0.84), WHITE).add(
        rect(0.62, 0.71, 0.82, 0.77), WHITE)


def open_script():
    icon = Icon().add(rrect(0.06, 0.22, 0.5, 0.4, 0.04), GOLD)
    icon.add(rrect(0.06, 0.3, 0.9, 0.88, 0.05), GOLD)
    return icon.add(tri((0.2, 0.48), (0.96, 0.48), (0.86, 0.88)), (240, 200, 90)).add(
        tri((0.2, 0.48), (0.1, 0.88), (0.86, 0.88)), (240, 200, 90))


def save_script():
    icon = Icon().add(rrect(0.08, 0.08, 0.92, 0.92, 0.08), INK)
    icon.add(rect(0.24, 0.08, 0.76, 0.4), PAPER).add(rect(0.58, 0.14, 0.68, 0.34), INK)
    return icon.add(rect(0.2, 0.56, 0.8, 0.92), PAPER).add(rect(0.28, 0.66, 0.72, 0.7), EDGE).add(
        rect(0.28, 0.78, 0.72, 0.82), EDGE)


def print_script():
    icon = Icon().add(rect(0.26, 0.06, 0.74, 0.4), PAPER).add(rect(0.24, 0.06, 0.26, 0.4), EDGE).add(
        rect(0.74, 0.06, 0.76, 0.4), EDGE)
    icon.add(rrect(0.06, 0.34, 0.94, 0.74, 0.08), EDGE).add(circle(0.8, 0.46, 0.04), (120, 220, 120))
    return icon.add(rect(0.24, 0.6, 0.76, 0.94), PAPER).add(rect(0.32, 0.7, 0.68, 0.74), INK).add(
        rect(0.32, 0.8, 0.6, 0.84), INK)


def cut():
    icon = Icon().add(line(0.3, 0.08, 0.62, 0.62, 0.09), EDGE).add(line(0.7, 0.08, 0.38, 0.62, 0.09), EDGE)
    icon.add(ring(0.3, 0.76, 0.17, 0.07), RED).add(ring(0.7, 0.76, 0.17, 0.07), RED)
    return icon.add(circle(0.5, 0.42, 0.04), WHITE)


def copy():
    icon = page(Icon(), 0.08, 0.06, 0.6, 0.68, 0.14)
    text_lines(icon, 0.18, 0.48, 0.24, 3)
    icon = page(icon, 0.38, 0.32, 0.92, 0.94, 0.14)
    return text_lines(icon, 0.48, 0.8, 0.5, 3)


def paste():
    icon = Icon().add(rrect(0.12, 0.12, 0.78, 0.94, 0.06), (160, 110, 60))
    icon.add(rrect(0.3, 0.04, 0.6, 0.2, 0.04), EDGE)
    icon = page(icon, 0.42, 0.34, 0.92, 0.96, 0.14)
    return text_lines(icon, 0.52, 0.82, 0.52, 3)


def undo(mirror=False):
    def m(x):
        return 1 - x if mirror else x
    icon = Icon()
    if mirror:
        icon.add(arc(0.5, 0.56, 0.32, 0.12, 270, 180), INK)
    else:
        icon.add(arc(0.5, 0.56, 0.32, 0.12, 0, 270), INK)
    # The arrow head at the top end of the arc.
    return icon.add(tri((m(0.5), 0.06), (m(0.5), 0.42), (m(0.24), 0.24)), INK)


def delete():
    return Icon().add(line(0.2, 0.2, 0.8, 0.8, 0.16), RED).add(line(0.8, 0.2, 0.2, 0.8, 0.16), RED)


def settings():
    icon = Icon()
    for k in range(8):
        a = math.radians(k * 45)
        icon.add(line(0.5, 0.5, 0.5 + 0.42 * math.cos(a), 0.5 + 0.42 * math.sin(a), 0.16), EDGE)
    icon.add(circle(0.5, 0.5, 0.32), EDGE)
    return icon.add(circle(0.5, 0.5, 0.13), WHITE)


def help_topics():
    icon = Icon().add(circle(0.5, 0.5, 0.44), INK)
    icon.add(arc(0.5, 0.38, 0.18, 0.09, 330, 180), WHITE).add(line(0.62, 0.47, 0.5, 0.58, 0.09), WHITE)
    return icon.add(circle(0.5, 0.76, 0.06), WHITE)


def song_library_tools():
    """The song library's tools: a songbook with a note on its cover."""
    icon = Icon().add(rrect(0.14, 0.06, 0.86, 0.94, 0.06), EDGE).add(rrect(0.19, 0.11, 0.81, 0.89, 0.04), INK)
    icon.add(rect(0.19, 0.11, 0.27, 0.89), EDGE)   # the spine
    icon.add(circle(0.47, 0.68, 0.11), WHITE).add(rect(0.53, 0.26, 0.6, 0.68), WHITE)
    return icon.add(tri((0.53, 0.26), (0.74, 0.36), (0.53, 0.44)), WHITE)


def plain_cue(fill):
    return Icon().add(rrect(0.06, 0.16, 0.94, 0.84, 0.08), EDGE).add(rrect(0.11, 0.21, 0.89, 0.79, 0.05), fill)


def scroll_to(top):
    """The property grid's first or last row: a bar and an arrow towards it."""
    y_bar, tip, base = (0.08, 0.22, 0.58) if top else (0.84, 0.78, 0.42)
    icon = Icon().add(rect(0.14, y_bar, 0.86, y_bar + 0.08), EDGE)
    icon.add(tri((0.5, tip), (0.22, base), (0.78, base)), INK)
    stem = (base, 0.92) if top else (0.08, base)
    return icon.add(rect(0.42, stem[0], 0.58, stem[1]), INK)


def format_category():
    """The look of the text: a letter."""
    icon = Icon().add(line(0.18, 0.88, 0.5, 0.1, 0.14), INK).add(line(0.5, 0.1, 0.82, 0.88, 0.14), INK)
    return icon.add(line(0.32, 0.6, 0.68, 0.6, 0.11), INK)


def through_door(entering):
    """How the cue comes in or goes out: an arrow into or out of a frame."""
    fx = 0.5 if entering else 0.06
    icon = Icon().add(rect(fx, 0.14, fx + 0.4, 0.86), EDGE).add(rect(fx + 0.06, 0.2, fx + 0.34, 0.8), PAPER)
    x0, x1 = (0.06, 0.62) if entering else (0.34, 0.96)
    icon.add(rect(x0, 0.43, x1 - 0.18, 0.57), GOLD if entering else INK)
    return icon.add(tri((x1 - 0.2, 0.26), (x1 - 0.2, 0.74), (x1, 0.5)), GOLD if entering else INK)


def play_category():
    """How the medium plays: the play sign in a ring."""
    icon = Icon().add(circle(0.5, 0.5, 0.44), INK).add(circle(0.5, 0.5, 0.35), PAPER)
    return icon.add(tri((0.4, 0.3), (0.4, 0.7), (0.72, 0.5)), INK)


PICTURES = {
    57600: new_script,
    57601: open_script,
    57603: save_script,
    57607: print_script,
    57635: cut,
    57634: copy,
    57637: paste,
    57643: undo,
    57644: lambda: undo(True),
    57632: delete,
    32821: settings,
    57667: help_topics,
    57670: help_topics,
    33315: lambda: plain_cue((0, 0, 0)),
    33316: lambda: plain_cue((255, 255, 255)),
    40003: song_library_tools,
    # The navigation bar over the cue editor's property grids.
    34960: lambda: scroll_to(True),
    34961: format_category,
    34962: lambda: through_door(True),
    34963: play_category,
    34964: lambda: through_door(False),
    34965: lambda: scroll_to(False),
}


def main():
    for command, draw in PICTURES.items():
        write_png(os.path.join(HERE, "%d.png" % command), SIZE, SIZE, draw().render(SIZE))


if __name__ == "__main__":
    main()
