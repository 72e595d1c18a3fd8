#!/usr/bin/env python3
"""Writes ../templates/huge-font-lyric.cvt: a version-2.5 binary script holding one old lyric cue
whose character height is 1638 pt (the largest there is), split one stanza a page, with
a stanza of four lines. Reading it makes the cue's pages (the stanza shrunk until it fits
one page), as every old lyric cue does when it is read. Run once and commit the output:

    python3 make_huge_font.py

The record follows the old lyric layout: the media cue and text part of the old form
(see make_legacy.py), the song id, the slides of the 2.x form (number, kind,
sub-slide, an empty break list, the text), then the tag, footer and title page settings
of the old form, each format as face, effects, height, offset, colour, charset, pitch.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from make_legacy import base, media_cue  # noqa: E402
from make_v40 import W  # noqa: E402

HUGE = 32760


def char_format(w, height=440):
    w.string('Liberation Sans').i32(0, height, 0, 0x00FFFFFF).u8(0).u8(34)


def para_format(w):
    w.i16(0).i32(600, 600, 0).i16(2)


def main():
    version = 25
    w = W()
    w.b += b'QLS4'
    w.string('')          # script name
    w.u32(1)              # one cue
    c = base(5, 'Amazing Grace', '', kind=4, color=0)
    media_cue(w, c, version)
    # Text part: background path, top margin, formats, no page captions, text effect,
    # list flags, background play times, its loop flag and four 0s.
    w.string('').i32(375)
    char_format(w, HUGE)
    para_format(w)
    w.count(0)
    w.i32(0).u32(35 | (35 << 16)).i32(0, 0, 0)
    w.i32(1, 0, 0)
    w.i32(1, 0, 0, 0, 0, 0)
    # Lyric part.
    w.string('U-1')                               # song id
    stanza = ('Amazing grace, how sweet the sound\x0bthat saved a wretch like me\x0b'
              'I once was lost, but now am found\x0bwas blind, but now I see')
    w.i32(1)                                      # one slide
    w.i32(1).u8(0).i32(0).count(0).string(stanza)
    w.i32(0, 0, 0)                                # header tags, split mode: one stanza a page
    char_format(w)
    char_format(w)
    para_format(w)
    para_format(w)
    w.i32(0)                                      # footer placement
    w.i32(0, 0, 0, 0, 0)
    char_format(w)
    w.i32(0, 0, 0)
    w.i32(0, 0, 0, 0, 0, 0)
    for _ in range(6):
        char_format(w)
        w.i32(0)
    para_format(w)
    w.i32(0, 0, 0)
    w.string('')                                  # title page background
    w.i32(0, 0)
    char_format(w)
    para_format(w)
    w.i32(0, 0, 0, 0)
    w.i32(0)
    w.i32(0, 0, 0)
    with open(os.path.join(HERE, '..', 'templates', 'huge-font-lyric.cvt'), 'wb') as f:
        f.write(bytes(w.b))


if __name__ == '__main__':
    main()
