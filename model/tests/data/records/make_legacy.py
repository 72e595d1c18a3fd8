#!/usr/bin/env python3
"""Writes the media cue records of the oldest script files (versions 11, 20 and 25).

The bytes come from the record layout written out below, step by step, not from the
program. Run once and commit the output:

    python3 make_legacy.py    # writes *.v11.rec, *.v20.rec, *.v25.rec, the odd
                              # records (*.v25.bad.rec, *-far-transition.v25.rec) and
                              # media-cues.v25.box here

Record of a media cue below version 30:
  1. cue type (32-bit), title (archive string)
  2. source path: the foreground's, the soundtrack's for a sound cue (a file path or "")
  3. advance (values above 2 stored as 2), advance time, skip, play times, unique
     number, loop flag (1 when the soundtrack does not end with the cue), 0
  4. volume as (volume - 10) * 500 and mute, both 16-bit
  5. notes text
  6. (not for sound cues) layout kind in the old numbering (image and video cues: the
     foreground's, others the background's), the layout record of the old form
     (keep ratio, two unused values, horizontal and vertical position, height, width,
     x, y), background colour, play flag, 0, soundtrack flag, 0, and with the flag a
     sound cue of this same form (cue type first); files of older writers put one more
     32-bit value before that sound cue
  7. by cue type: text, image, web, key and PDF cues the transition number (version
     12 and later the legacy group number, version 11 a single legacy transition
     number), grain, soundtrack path, loop flag, step delay, sub-transition, 0, 0;
     Flash cues a play flag, the background-colour switch and six 0s; PowerPoint cues
     auto-expand, auto-collapse, not-show-one-subcue and three 0s.
Text and key cues go on with the text part (background path, top margin, character
and paragraph format of the old form, the page captions from version 20 or the page
count before it, the text effect of the old form, from version 20 the three list
flags, from version 25 the background's play times, its loop flag and four 0s); a
key cue then has its own fields.

The values chosen are the ones the tests (LegacyRecordTests.cpp) check.
"""
import os
import struct

from make_v40 import W

HERE = os.path.dirname(os.path.abspath(__file__))

VERSIONS = (11, 20, 25)


def head(w, cue_type, title):
    w.i32(cue_type).string(title)


def core(w, c):
    """Steps 1 to 5."""
    head(w, c['type'], c['title'])
    w.string(c['path'])
    w.i32(min(c['advance'], 2) if c['advance'] >= 0 else c['advance'], c['time'], c['skip'],
          c['playtimes'], c['unique'], c['loop'], 0)
    w.i16((c['volume'] - 10) * 500).i16(c['mute'])
    w.string(c['notes'])


def layout(w, l):
    keep, horz, vert, height, width, x, y = l
    w.i32(keep, 0, 0, horz, vert, height, width, x, y)


def media_cue(w, c, version):
    core(w, c)
    if c['type'] == 4:
        return
    w.i32(c['kind'])
    layout(w, c['layout'])
    w.i32(c['color'], c['playflag'], 0, 1 if c.get('sound') else 0, 0)
    if c.get('sound'):
        if c.get('older_writer'):
            w.i32(c['older_writer'])
        core(w, c['sound'])
    t = c['type']
    if t in (0, 1, 2, 5, 13, 15, 17):
        tr = c['transition'][version]
        w.i32(tr['number'], c['grain'])
        w.string(c['st_path'])
        w.i32(c['st_loop'], c['step_delay'], tr['sub'], 0, 0)
    elif t == 8:
        w.i32(c['flash_play'], c['set_bg'], 0, 0, 0, 0, 0, 0)
    elif t == 9:
        w.i32(c['auto_expand'], c['auto_collapse'], c['not_show_one'], 0, 0, 0)


def text_part(w, c, version):
    w.string(c['bg_path'])
    w.i32(c['top'])
    # character format, old form: face, effects, height, offset, colour, charset, pitch
    w.string('Arial').i32(1, 560, 0, 0x00FFFFFF).u8(0).u8(34)
    # paragraph format, old form: numbering, start indent, right indent, offset, alignment
    w.i16(0).i32(720, 360, 0).i16(2)
    if version >= 20:
        w.count(len(c['captions']))
        for caption in c['captions']:
            w.string(caption)
    else:
        w.i32(len(c['captions']), 0, 0, 0)
    # text effect, old form: type, offsets (x + 35, 35 - y), shadow colour, outline width, outline colour
    w.i32(1).u32((4 + 35) | ((35 - 3) << 16)).i32(0x00101010, 0, 0)
    if version >= 20:
        w.i32(c['auto_expand'], c['auto_collapse'], c['not_show_one'])
    if version >= 25:
        w.i32(c['bg_playtimes'], 1 if c['bg_playtimes'] == 0 else 0, 0, 0, 0, 0)


def key_part(w, c):
    w.i32(1, 2, 1, 0)                      # key type, clock type, time format, reserved
    w.u32(0).u32(1000).u32(0).u32(2000)    # start and stop times, high word first
    w.i32(3, 1, 0)                         # animation effect, text on main, text on stage


def base(cue_type, title, path, **over):
    c = dict(type=cue_type, title=title, path=path, advance=1, time=8000, skip=0, playtimes=1,
             unique=100 + cue_type, loop=0, volume=10, mute=0, notes='note one\r\nnote two',
             kind=0, layout=(1, 1, 1, 0, 0, 0, 0), color=0x00302010, playflag=0,
             grain=4, st_path='', st_loop=0, step_delay=30,
             transition={11: dict(number=3, sub=1), 20: dict(number=5, sub=2), 25: dict(number=5, sub=2)})
    c.update(over)
    return c


def sound_cue(title, path, **over):
    c = dict(type=4, title=title, path=path, advance=0, time=5000, skip=0, playtimes=2, unique=7,
             loop=0, volume=8, mute=0, notes='')
    c.update(over)
    return c


def cues():
    """Every cue kind; the values differ from the defaults so that a swap shows."""
    out = {}
    # Image: advance 3 stored as 2, volume -2500, white background, an embedded sound
    # cue written by an older writer (one value before it).
    out['image-cue'] = base(2, 'Sunrise', '/media/sunrise.jpg', advance=3, volume=5, kind=3,
                            layout=(0, 2, 3, 4800, 6400, 100, 200), color=0x00FFFFFF,
                            sound=sound_cue('Sunrise', '/media/organ.mp3', unique=101),
                            older_writer=-1, st_path='/media/organ.mp3', st_loop=0)
    # Video: an embedded sound cue as this program writes it, play flag set.
    # Video: an embedded sound cue as this program writes it (a new sound cue's advance
    # and unique number -1, the soundtrack's settings), play flag set.
    out['video-cue'] = base(3, 'Choir', '/media/choir.mpg', advance=2, time=12000, playtimes=0,
                            volume=7, mute=1, kind=3, layout=(1, 0, 2, 3000, 4000, 0, 0), playflag=1,
                            sound=sound_cue('Choir', '/media/hum.mp3', unique=-1, playtimes=2, volume=6))
    out['sound-cue'] = sound_cue('Prelude', '/media/prelude.mp3', advance=1, time=4000, skip=1,
                                 playtimes=3, unique=104, loop=1, volume=9, mute=1, notes='soft')
    out['flash-cue'] = base(8, 'Intro movie', '/media/intro.swf', kind=2, playtimes=0, playflag=1,
                            flash_play=1, set_bg=1)
    out['powerpoint-cue'] = base(9, 'Talk', '/media/talk.ppt', kind=1, auto_expand=0,
                                 auto_collapse=1, not_show_one=1)
    out['web-cue'] = base(13, 'Notices', '/media/notices.htm', kind=1, skip=1)
    out['pdf-cue'] = base(17, 'Order of service', '/media/order.pdf', kind=1, grain=2)
    out['text-cue'] = base(0, 'Welcome', '', kind=4, color=0x00402011, bg_path='', top=375,
                           captions=['Welcome all', 'Please be seated'], auto_expand=1,
                           auto_collapse=0, not_show_one=1, bg_playtimes=2)
    out['key-cue'] = base(15, 'Clock', '', kind=1, color=0x00402011, bg_path='', top=200,
                          captions=['Starts soon'], auto_expand=0, auto_collapse=1,
                          not_show_one=0, bg_playtimes=1)
    return out


def record(name, c, version):
    w = W()
    media_cue(w, c, version)
    if c['type'] in (0, 15):
        text_part(w, c, version)
    if c['type'] == 15:
        key_part(w, c)
    return w


def write(name, w):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(bytes(w.b))


def main():
    all_cues = cues()
    for name, c in all_cues.items():
        for version in VERSIONS:
            write('%s.v%d.rec' % (name, version), record(name, c, version))

    # A legacy group number past the table.
    far = dict(all_cues['web-cue'])
    far['transition'] = {25: dict(number=999, sub=0)}
    write('web-cue-far-transition.v25.rec', record('web', far, 25))

    # Impossible values: a loop flag of 7; a soundtrack flag of 2.
    bad = dict(all_cues['web-cue'], loop=7)
    write('web-cue-loop-flag.v25.bad.rec', record('web', bad, 25))
    bad = record('web', all_cues['web-cue'], 25)
    # the soundtrack flag sits after kind (4), layout (36), colour, play flag and 0 (12)
    at = len(record('web', dict(all_cues['web-cue'], type=4), 25).b)
    struct.pack_into('<i', bad.b, at + 4 + 36 + 12, 2)
    write('web-cue-sound-flag.v25.bad.rec', bad)

    # A version-2.5 script: tag, cue count (a video cue with a soundtrack file counts
    # twice), then the records.
    names = ['image-cue', 'video-cue', 'sound-cue', 'flash-cue', 'powerpoint-cue', 'web-cue',
             'pdf-cue', 'text-cue']
    w = W()
    w.b += b'QLB4'
    w.u32(len(names) + 1)
    for name in names:
        w.b += record(name, all_cues[name], 25).b
    write('media-cues.v25.box', w)


if __name__ == '__main__':
    main()
