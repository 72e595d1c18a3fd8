#!/usr/bin/env python3
"""Draws the pictures of the song finder's source kinds and of the song services' dialogs
(32 x 32 PNG, RGBA) into this folder, each named by its resource id:
  725 Standard (the song library), 724 SongSelect, 726 Teamlyre, 728 Synchora,
  16334 Planning Center Online, 952 the song groups button of the finder's source bar;
  60085 add, 60089 remove, 993 clear (the play-order dialog's buttons), 995 the
  copyright sign button, 729 the Teamlyre settings picture, 984 the text message pane's
  Send button, 957 the check column's heading of the Teamlyre set report.
The program scales them where it shows them smaller.
Run again after changing a design: python3 make_song_service_icons.py
"""
import math
import os

from make_icons import EDGE, GOLD, INK, PAPER, RED, SIZE, WHITE, Icon, circle, line, rect, ring, rrect, tri, write_png

HERE = os.path.dirname(os.path.abspath(__file__))
GREEN = (46, 139, 87)
TEAL = (0, 128, 128)
ORANGE = (220, 120, 30)
PURPLE = (106, 61, 154)


def arc(cx, cy, r, w, start, end):
    """A ring between two angles (degrees, counter-clockwise from the right, y up)."""
    def inside(u, v):
        d = math.hypot(u - cx, v - cy)
        if not (r - w <= d <= r):
            return False
        a = math.degrees(math.atan2(cy - v, u - cx)) % 360
        return start <= a <= end if start <= end else a >= start or a <= end
    return inside


def note(icon, x, y, s, colour):
    """An eighth note with its head at (x, y), s its height."""
    icon.add(circle(x, y, s * 0.22), colour)
    icon.add(rect(x + s * 0.14, y - s * 0.85, x + s * 0.24, y), colour)
    return icon.add(line(x + s * 0.19, y - s * 0.85, x + s * 0.5, y - s * 0.55, s * 0.12), colour)


def library():
    """The song library: a closed book with a note on its cover."""
    icon = Icon().add(rrect(0.16, 0.08, 0.86, 0.92, 0.05), PURPLE)
    icon.add(rect(0.22, 0.8, 0.86, 0.9), PAPER).add(rect(0.16, 0.08, 0.26, 0.92), (80, 40, 120))
    return note(icon, 0.5, 0.6, 0.4, WHITE)


def song_select():
    """Songs found online: a globe with a note over it."""
    icon = Icon().add(circle(0.44, 0.52, 0.4), INK)
    icon.add(ring(0.44, 0.52, 0.3, 0.05), (150, 190, 240))
    icon.add(rect(0.06, 0.5, 0.82, 0.55), (150, 190, 240)).add(rect(0.415, 0.14, 0.465, 0.9), (150, 190, 240))
    icon.add(circle(0.74, 0.74, 0.22), GOLD)
    return note(icon, 0.7, 0.83, 0.26, WHITE)


def clipboard(icon, colour):
    """A plan: a clipboard with ticked lines."""
    icon.add(rrect(0.16, 0.12, 0.84, 0.94, 0.06), colour)
    icon.add(rect(0.24, 0.22, 0.76, 0.88), PAPER).add(rrect(0.36, 0.06, 0.64, 0.18, 0.04), EDGE)
    for i in range(3):
        y = 0.36 + i * 0.18
        icon.add(line(0.3, y, 0.36, y + 0.06, 0.05), GREEN).add(line(0.36, y + 0.06, 0.46, y - 0.05, 0.05), GREEN)
        icon.add(rect(0.5, y - 0.02, 0.7, y + 0.04), EDGE)
    return icon


def teamlyre():
    return clipboard(Icon(), TEAL)


def synchora():
    """The sync service: two arrows chasing each other round a circle."""
    icon = Icon().add(arc(0.5, 0.5, 0.4, 0.12, 20, 160), GREEN).add(arc(0.5, 0.5, 0.4, 0.12, 200, 340), GREEN)
    icon.add(tri((0.02, 0.42), (0.3, 0.42), (0.16, 0.62)), GREEN)
    icon.add(tri((0.7, 0.58), (0.98, 0.58), (0.84, 0.38)), GREEN)
    return note(icon, 0.44, 0.62, 0.3, INK)


def planning_center():
    """Service plans: a calendar page with a tick."""
    icon = Icon().add(rrect(0.1, 0.14, 0.9, 0.9, 0.06), ORANGE).add(rect(0.16, 0.32, 0.84, 0.84), PAPER)
    icon.add(rrect(0.26, 0.06, 0.34, 0.22, 0.03), EDGE).add(rrect(0.66, 0.06, 0.74, 0.22, 0.03), EDGE)
    for row in range(2):
        for col in range(4):
            x, y = 0.22 + col * 0.16, 0.4 + row * 0.14
            icon.add(rect(x, y, x + 0.09, y + 0.08), (200, 200, 200))
    return icon.add(line(0.36, 0.7, 0.48, 0.8, 0.09), GREEN).add(line(0.48, 0.8, 0.72, 0.56, 0.09), GREEN)


def song_groups():
    """The song groups: a folder holding a note."""
    icon = Icon().add(rrect(0.06, 0.18, 0.46, 0.34, 0.04), GOLD).add(rrect(0.06, 0.26, 0.94, 0.86, 0.05), GOLD)
    icon.add(rect(0.06, 0.36, 0.94, 0.38), (200, 150, 30))
    return note(icon, 0.46, 0.74, 0.34, WHITE)


def add():
    return Icon().add(rect(0.42, 0.14, 0.58, 0.86), GREEN).add(rect(0.14, 0.42, 0.86, 0.58), GREEN)


def remove():
    return Icon().add(rect(0.14, 0.42, 0.86, 0.58), RED)


def clear():
    return Icon().add(line(0.2, 0.2, 0.8, 0.8, 0.16), EDGE).add(line(0.8, 0.2, 0.2, 0.8, 0.16), EDGE)


def copyright_sign():
    return Icon().add(ring(0.5, 0.5, 0.44, 0.08), INK).add(arc(0.5, 0.5, 0.24, 0.08, 45, 315), INK)


def teamlyre_settings():
    """The Teamlyre settings: the plan with a cog at its corner."""
    icon = clipboard(Icon(), TEAL)
    for k in range(8):
        a = math.radians(k * 45)
        cx, cy = 0.76 + 0.16 * math.cos(a), 0.76 + 0.16 * math.sin(a)
        icon.add(circle(cx, cy, 0.05), EDGE)
    return icon.add(circle(0.76, 0.76, 0.15), EDGE).add(circle(0.76, 0.76, 0.06), PAPER)


def send_message():
    """Send a message: a speech bubble with an arrow leaving it."""
    icon = Icon().add(rrect(0.04, 0.12, 0.7, 0.62, 0.1), TEAL).add(tri((0.16, 0.6), (0.36, 0.6), (0.14, 0.82)), TEAL)
    icon.add(rect(0.14, 0.28, 0.58, 0.33), WHITE).add(rect(0.14, 0.42, 0.46, 0.47), WHITE)
    return icon.add(rect(0.46, 0.66, 0.74, 0.78), GREEN).add(tri((0.72, 0.56), (0.72, 0.88), (0.97, 0.72)), GREEN)


def checked_column():
    """The heading of a column of check boxes: a ticked box."""
    icon = Icon().add(rect(0.14, 0.14, 0.86, 0.86), EDGE).add(rect(0.22, 0.22, 0.78, 0.78), PAPER)
    return icon.add(line(0.3, 0.5, 0.45, 0.66, 0.1), GREEN).add(line(0.45, 0.66, 0.72, 0.32, 0.1), GREEN)


PICTURES = {
    725: library,
    724: song_select,
    726: teamlyre,
    728: synchora,
    16334: planning_center,
    952: song_groups,
    60085: add,
    60089: remove,
    993: clear,
    995: copyright_sign,
    729: teamlyre_settings,
    984: send_message,
    957: checked_column,
}


def main():
    for resource, draw in PICTURES.items():
        write_png(os.path.join(HERE, "%d.png" % resource), SIZE, SIZE, draw().render(SIZE))


if __name__ == "__main__":
    main()
