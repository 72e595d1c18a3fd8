#!/usr/bin/env python3
"""Writes the version-40 cue record fixtures of this folder byte by byte.

The bytes come from the record layouts written out below (field order, widths,
string form), not from the program, so a reader or writer that drifts from the
file format fails against them. Run once and commit the output:

    python3 make_v40.py    # writes *.v40.rec, *.v40.xml and image-cue-truncated.bad.rec here

Archive conventions: little-endian integers; a string is the byte 0xFF, the word
0xFFFE (wide marker), the length in characters (one byte below 0xFF, else 0xFF and
a 16-bit length below 0xFFFE, else 0xFF 0xFFFF and a 32-bit length) and the UTF-16
code units; an element count (string arrays, tag lists, stanza lists) is 16-bit,
or 0xFFFF and a 32-bit count from 0xFFFF on.

The XML files hold the same cues in their version-40 element form, each as the element
"CueN0" of a script document.

The values chosen are the ones the tests (RecordFixtureTests.cpp) check.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


class W:
    def __init__(self):
        self.b = bytearray()

    def i32(self, *vals):
        for v in vals:
            self.b += struct.pack('<i', v)
        return self

    def u32(self, v):
        self.b += struct.pack('<I', v)
        return self

    def i16(self, v):
        self.b += struct.pack('<h', v)
        return self

    def u8(self, v):
        self.b += struct.pack('<B', v)
        return self

    def i64(self, v):
        self.b += struct.pack('<q', v)
        return self

    def count(self, n):
        if n < 0xFFFF:
            self.b += struct.pack('<H', n)
        else:
            self.b += struct.pack('<HI', 0xFFFF, n)
        return self

    def string(self, s):
        units = s.encode('utf-16-le')
        n = len(units) // 2
        self.b += b'\xff\xfe\xff'
        if n < 0xFF:
            self.b += struct.pack('<B', n)
        elif n < 0xFFFE:
            self.b += b'\xff' + struct.pack('<H', n)
        else:
            self.b += b'\xff' + struct.pack('<HI', 0xFFFF, n)
        self.b += units
        return self


# --- common heads -------------------------------------------------------------------

def main_item_part(w, c):
    """Item index, then the main item fields in record order (title is not here)."""
    w.i32(c['Index'])                       # item base record, version 40
    w.i32(c['UniqueNumber'], c['CurrentPage'], c['NotShowOneSubcue'],
          c['AutoExpand'], c['AutoCollapse'])
    w.i64(c['CreateTime']).i64(c['ModificationTime']).i64(c['TemplateModified'])
    w.string(c['Template'])
    w.i32(c['HideThumbnails'], c['CueNameType'], c['TemplateFlags'])
    w.string(c['TemplateDescription'])


def pre_notes_head(w, cue_type, c):
    w.i32(cue_type)
    w.string(c['Title'])
    main_item_part(w, c)
    w.i32(c['Skip'], c['NotesType'])


def notes(w, lines):
    w.string('\r\n'.join(lines))


def advance_block(w, a):
    w.i32(a['Advance'], a['AdvanceTime'], a['AdvanceTarget'], a['AdvanceTargetUnique'])


def common(title, unique, **over):
    c = dict(Title=title, Index=4, UniqueNumber=unique, CurrentPage=1, NotShowOneSubcue=0,
             AutoExpand=1, AutoCollapse=0, CreateTime=1700000000, ModificationTime=1700000600,
             TemplateModified=1600000000, Template='Hymn template', HideThumbnails=1,
             CueNameType=1, TemplateFlags=0x0B, TemplateDescription='Big text', Skip=1,
             NotesType=2, Notes=['first note', 'second note'])
    c.update(over)
    return c


# --- media data -----------------------------------------------------------------------

def media_data(kind, **over):
    d = dict(SourceType=-1, TemplateFlags=0, TransNumber1=1, SubTrans=0, TransitionName='',
             SubTransitionName='', Grain=0, StepDelay=0, BackgroundColor=0, Path='',
             MediaTypeFlags=0, PlayFrom=0, PlayTo=1, PlayTimes=0, SoundVolume=10,
             FadeIn=3000, FadeOut=3000, NeedFadeIn=0, NeedFadeOut=0, Mute=0, Duration=0,
             EndsWithCue=0, LayoutType2=3, Layout=(1, 1, 1, 0, 0, 0, 0), sizeX=0, sizeY=0,
             PiconMark=1000, SetBGColor=0, RotateAngle=0, FlipHorz=0, FlipVert=0, ShearAngle=0,
             Effects=(0,) * 19, DVDTitle=1, DVDChapter=0, AudioStream=0, InBookmark='',
             ThumbBookmark='', Subtitles=0, AudioInputDevice='')
    d.update(over)
    d['kind'] = kind                      # 0 background, 1 foreground, 2 soundtrack
    return d


def store_media_data(w, d):
    soundtrack = d['kind'] == 2
    w.i32(d['SourceType'], d['TemplateFlags'])
    if not soundtrack:
        w.i32(d['TransNumber1'], d['SubTrans'])
        w.string(d['TransitionName']).string(d['SubTransitionName'])
        w.i32(d['Grain'], d['StepDelay'])
    if d['SourceType'] in (8, 9, 1):
        return
    w.i32(d['BackgroundColor'])
    w.string(d['Path'])
    w.i32(d['MediaTypeFlags'], d['PlayFrom'], d['PlayTo'], d['PlayTimes'], d['SoundVolume'])
    if soundtrack:
        w.i32(d['FadeIn'], d['FadeOut'], d['NeedFadeIn'], d['NeedFadeOut'])
    w.i32(d['Mute'], 1 if d['PlayTimes'] == 0 else 0, d['Duration'], d['EndsWithCue'])
    if soundtrack:
        return
    w.i32(d['LayoutType2'])
    w.i32(*d['Layout'])                   # picture layout record, version 30 form
    w.i32(d['sizeX'], d['sizeY'])
    w.i32(d['PiconMark'])
    st = d['SourceType']
    if st in (0, 6):
        w.i32(d['SetBGColor'], d['RotateAngle'], d['FlipHorz'], d['FlipVert'], d['ShearAngle'])
        w.i32(*d['Effects'])
    elif st == 3:
        w.i32(d['DVDTitle'], d['DVDChapter'], d['AudioStream'])
        w.string(d['InBookmark']).string(d['ThumbBookmark'])
        w.i32(d['Subtitles'])
    elif st == 2:
        w.string(d['AudioInputDevice'])


# --- control command, text layout, stage data, slides ------------------------------

def loop_command(**over):
    l = dict(ControlType=-1, PlayTimes=0, Infinity=1, StartActionAt=0, StartThrough=0,
             StartPending=0, Action=3, Volume=10, bIsFade=0, FadeTime=2500, UID=-1, Page=-1,
             TypeFileAction=-1, bAskMeFirst=0, bAutoSave=0, Message='', FilePath='',
             CloseToEnd=0, TimeCloseAfter=0, MessageMode=0, TransNumber=0, SubTrans=0, Grain=0,
             StepDelay=0, Go=-2, TimeBase=1, Triggers=[])
    l.update(over)
    return l


def store_loop_command(w, l):
    w.i32(l['Go'], l['PlayTimes'])
    w.i32(l['Infinity'], l['ControlType'], l['StartActionAt'], l['StartThrough'], l['StartPending'])
    t = l['ControlType']
    if t == 1:
        w.i32(l['Action'], l['Volume'], l['bIsFade'], l['FadeTime'], l['UID'], l['Page'])
    elif t == 3:
        w.i32(l['TypeFileAction'], l['bAskMeFirst'], l['bAutoSave'])
    elif t == 4:
        w.string(l['Message']).string(l['FilePath'])
        w.i32(l['CloseToEnd'], l['TimeCloseAfter'], l['MessageMode'])
    elif t == 2:
        w.i32(l['TransNumber'], l['SubTrans'], l['Grain'], l['StepDelay'])
    elif t == 5:
        w.string('')                      # written empty, not used
        w.i32(l['TimeBase'], len(l['Triggers']))
        previous = 0
        for start, command, page in l['Triggers']:
            w.i32(start - previous, command, page)
            previous = start


def char_format(**over):
    cf = dict(Face='Arial', Effects=0, Height=440, Offset=0, Color=0xFFFFFF, CharSet=0,
              PitchAndFamily=0, Mask=0xE000000F, BackColor=0, UnderlineType=255)
    cf.update(over)
    return cf


def para_format(**over):
    pf = dict(Mask=0x800001CF, Numbering=0, StartIndent=0, RightIndent=0, Offset=0, Alignment=1,
              SpaceBefore=0, SpaceAfter=0, LineSpacing=0, LineSpacingRule=0)
    pf.update(over)
    return pf


def text_layout(**over):
    t = dict(cf=char_format(), pf=para_format(), GridLines=1, LeftIndent=600, TopIndent=375,
             RightIndent=600, BottomIndent=375, AlignmentVert=0,
             TextEffect=(0, 2, -2, 50, 1, 100, 0, 0), SizeScreenX=0, SizeScreenY=0, Flags=0)
    t.update(over)
    return t


def store_text_layout(w, t):
    cf = t['cf']
    w.string(cf['Face'])
    w.i32(cf['Effects'], cf['Height'], cf['Offset'], cf['Color'])
    w.u8(cf['CharSet']).u8(cf['PitchAndFamily'])
    w.u32(cf['Mask']).i32(cf['BackColor']).u8(cf['UnderlineType'])
    pf = t['pf']
    w.i16(pf['Numbering']).i32(pf['StartIndent'], pf['RightIndent'], pf['Offset']).i16(pf['Alignment'])
    w.u32(pf['Mask']).i32(pf['SpaceBefore'], pf['SpaceAfter'], pf['LineSpacing']).u8(pf['LineSpacingRule'])
    w.i32(t['GridLines'])
    w.i32(t['LeftIndent'], t['TopIndent'], t['RightIndent'], t['BottomIndent'])
    w.i32(t['AlignmentVert'])
    kind, sx, sy, sop, ow, oop, scol, ocol = t['TextEffect']
    w.i32(kind).u32(((sx + 12) & 0xFFFF) | (((sy + 12) & 0xFFFF) << 16))
    w.i32(scol, ow, ocol, sop, oop)
    w.i32(t['SizeScreenX'], t['SizeScreenY'])
    w.i32(t['Flags'])


def stage_data(w, header, footer, body, text, size):
    w.i32(header, footer, body).string(text).i32(size)


def slide(**over):
    s = dict(Number=1, SlideType=102, Sub=0, Text='', Title='', TitleType=0, Note='', NoteType=1,
             LastBreak=0, NextSymbol=0, FirstBlank=0, SkipPage=0, StartVerseOffset=0,
             FGTransition=0, FGTransitionSpeed=0, PageNumber='', Advance=0, AdvanceTime=5000,
             AdvanceTarget=-3, AdvanceTargetUnique=-3, FG=media_data(1, SourceType=1),
             BG=media_data(0, SourceType=8), ST=media_data(2, SourceType=-1, PlayTimes=1),
             Stage=(1, 3, 0, '', 640))
    s.update(over)
    return s


def store_slides(w, slides):
    w.i32(len(slides))
    for s in slides:
        w.i32(s['Number']).u8(s['SlideType']).i32(s['Sub'])
        w.string(s['Text']).string(s['Title']).i32(s['TitleType'])
        w.string(s['Note']).i32(s['NoteType'], s['LastBreak'], s['NextSymbol'], s['FirstBlank'])
        w.i32(s['SkipPage'], s['StartVerseOffset'], s['FGTransition'], s['FGTransitionSpeed'])
        w.string(s['PageNumber'])
        advance_block(w, s)
        store_media_data(w, s['FG'])
        store_media_data(w, s['BG'])
        store_media_data(w, s['ST'])
        stage_data(w, *s['Stage'])


# --- the cues -------------------------------------------------------------------------

def media_cue(cue_type, c, **over):
    m = dict(Advance=1, AdvanceTime=7500, AdvanceTarget=-3, AdvanceTargetUnique=-3,
             FGTransition=1, FGTransitionSpeed=2, BuiltInKeyItem=0,
             FG=media_data(1), BG=media_data(0), ST=media_data(2, PlayTimes=1),
             Loop=loop_command(), TextData=text_layout(), StageLayoutType=2,
             StageLayout=(1, 1, 1, 0, 300, 0, 0),
             StageTextData=text_layout(cf=char_format(Height=720), TopIndent=800, BottomIndent=800),
             Stage=(1, 1, 1, 'stage text', 640), Slides=[])
    m.update(over)
    m['cue'] = c
    m['type'] = cue_type
    return m


def store_media_cue(w, m, text_cue=False):
    c = m['cue']
    pre_notes_head(w, m['type'], c)
    advance_block(w, m)
    store_media_data(w, m['BG'])
    store_media_data(w, m['ST'])
    w.i32(c['UniqueNumber'])
    store_loop_command(w, m['Loop'])
    if text_cue:
        store_text_layout(w, m['TextData'])
        w.i32(m['BuiltInKeyItem'], m['FGTransition'], m['FGTransitionSpeed'])
    if m['type'] != 4:
        store_media_data(w, m['FG'])
        w.i32(m['StageLayoutType'])
        w.i32(*m['StageLayout'])
        store_text_layout(w, m['StageTextData'])
        stage_data(w, *m['Stage'])
        store_slides(w, m['Slides'])
    notes(w, c['Notes'])


def store_text_cue(w, m):
    store_media_cue(w, m, text_cue=True)
    c = m['cue']
    playtimes = m['BG']['PlayTimes']
    w.i32(c['AutoExpand'], c['AutoCollapse'], c['NotShowOneSubcue'], playtimes,
          1 if playtimes == 0 else 0, 0, 0, 0, 0)


def tag_record(kind, face, height, color, effects, position_a, position_b):
    """One text tag as its 128 bytes in memory: the kind, the rich-edit character format
    record (116 bytes, size field first) and the two positions."""
    b = struct.pack('<i', kind)
    cf = struct.pack('<IIIiiIBB', 116, 0xE000000F, effects, height, 0, color, 0, 0)
    cf += face.encode('utf-16-le').ljust(64, b'\0')          # 32 wide characters, offset 26
    cf += struct.pack('<HhH', 0, 0, 0)                          # weight, spacing, alignment gap
    cf += struct.pack('<III', 0, 0, 0)                          # back colour (offset 96), locale, reserved
    cf += struct.pack('<hHBBBB', 0, 0, 255, 0, 0, 0)            # style, kerning, underline type (112), ...
    assert len(cf) == 116
    b += cf + struct.pack('<ii', position_a, position_b)
    assert len(b) == 128
    return b


def store_db_part(w, m, db):
    store_text_cue(w, m)
    w.i32(db['SplitMode'])
    for (rtf, height, placement, brk), tags in zip(db['Parts'], db.get('Tags', ([], [], []))):
        w.string(rtf)
        w.count(len(tags))
        for tag in tags:
            w.b += tag_record(*tag)
        w.i32(height, placement, brk)
    w.i32(*db['Include'])


def write(name, w):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(bytes(w.b))


def text_slides():
    return [
        slide(Number=1, SlideType=201, Text='{\\rtf1\\ansi Page one\\par}', Title='Opening',
              TitleType=1, Note='slow', NoteType=0, LastBreak=1, NextSymbol=12, FGTransition=3,
              FGTransitionSpeed=1, PageNumber='12', Advance=1, AdvanceTime=4000),
        slide(Number=2, SlideType=201, Text='Page two \u00e9\u2713', SkipPage=1,
              BG=media_data(0, SourceType=7, BackgroundColor=0x00336699)),
    ]


def main():
    # Image cue: a file foreground, a colour background, a soundtrack file.
    c = common('Sunrise & <Sea>', 42)
    fg = media_data(1, SourceType=0, Path='/media/sunrise.jpg', TransNumber1=5, SubTrans=2,
                    TransitionName='Wipe', SubTransitionName='Left', Grain=4, StepDelay=20,
                    LayoutType2=7, Layout=(0, 2, 3, 480, 640, 10, 20), sizeX=1920, sizeY=1080,
                    PiconMark=2000, RotateAngle=90, FlipHorz=1,
                    Effects=(1, 30) + (0,) * 8 + (80,) + (0,) * 8, TemplateFlags=0x5)
    bg = media_data(0, SourceType=7, BackgroundColor=0x00112233)
    st = media_data(2, SourceType=0, Path='/media/organ.ogg', PlayTimes=2, SoundVolume=7,
                    FadeIn=1500, FadeOut=2500, NeedFadeIn=1, NeedFadeOut=1, Mute=0, Duration=61000,
                    EndsWithCue=1)
    img = media_cue(2, c, FG=fg, BG=bg, ST=st,
                    Loop=loop_command(ControlType=5, TimeBase=1, Triggers=[(1000, -3, -2), (4000, 12, 1)]),
                    Slides=[slide(Number=1, SlideType=102, NoteType=0, BG=media_data(0, SourceType=8))])
    w = W()
    store_media_cue(w, img)
    write('image-cue.v40.rec', w)

    # Video cue: a DVD foreground, a sound-control command.
    c = common('Clip', 43, Notes=[])
    fg = media_data(1, SourceType=3, Path='D:\\VIDEO_TS\\CHOIR', TransNumber1=0, LayoutType2=4,
                    DVDTitle=2, DVDChapter=5, AudioStream=1, InBookmark='00ff', ThumbBookmark='a1',
                    Subtitles=3, PlayFrom=100, PlayTo=9000)
    bg = media_data(0, SourceType=-1, TransNumber1=0)
    vid = media_cue(3, c, FG=fg, BG=bg,
                    Loop=loop_command(ControlType=1, Action=2, Volume=4, bIsFade=1, FadeTime=1200,
                                      UID=77, Page=2))
    w = W()
    store_media_cue(w, vid)
    write('video-cue.v40.rec', w)

    # Sound cue: no foreground, stage or slides in the record.
    c = common('Prelude', 44)
    st = media_data(2, SourceType=0, Path='/media/prelude.mp3', PlayTimes=0, SoundVolume=9,
                    Duration=180000)
    snd = media_cue(4, c, ST=st, Loop=loop_command(ControlType=3, TypeFileAction=2, bAskMeFirst=1,
                                                    bAutoSave=1))
    w = W()
    store_media_cue(w, snd)
    write('sound-cue.v40.rec', w)

    # Text cue: text held in the cue (foreground kind 1), two pages, a message command.
    c = common('Welcome', 45)
    td = text_layout(cf=char_format(Face='DejaVu Sans', Effects=1, Height=560, Color=0x0000FF00,
                                    CharSet=1, PitchAndFamily=2, Mask=0xE000000D, BackColor=0x00010203,
                                    UnderlineType=1),
                     pf=para_format(Alignment=3, StartIndent=120, SpaceBefore=40, LineSpacing=360,
                                    LineSpacingRule=5),
                     GridLines=0, LeftIndent=500, TopIndent=400, RightIndent=700, BottomIndent=300,
                     AlignmentVert=1, TextEffect=(3, 4, -5, 60, 2, 90, 0x00102030, 0x00405060),
                     SizeScreenX=12000, SizeScreenY=6750, Flags=1)
    txt = media_cue(0, c, FG=media_data(1, SourceType=1), TextData=td, FGTransition=4, FGTransitionSpeed=1,
                    Loop=loop_command(ControlType=4, Message='Hello', FilePath='/tmp/x.txt',
                                      CloseToEnd=1, TimeCloseAfter=3000, MessageMode=2),
                    BG=media_data(0, SourceType=0, Path='/media/back.png', PlayTimes=3),
                    Slides=text_slides())
    w = W()
    store_text_cue(w, txt)
    write('text-cue.v40.rec', w)
    text_cue = txt

    # Key cue: a clock keyed over the output.
    c = common('Clock', 46, Notes=['one'])
    key = media_cue(15, c, FG=media_data(1, SourceType=1), BuiltInKeyItem=1,
                    BG=media_data(0, SourceType=7, LayoutType2=1),
                    Loop=loop_command(ControlType=2, TransNumber=6, SubTrans=1, Grain=2, StepDelay=15),
                    Slides=[slide(Number=1, SlideType=201, Text='12:00',
                                  BG=media_data(0, SourceType=7, LayoutType2=0))])
    w = W()
    store_text_cue(w, key)
    start_at = 0x01D9A0B0C0D0E0F0
    stop_at = 0x01D9A0B1C2D3E4F5
    w.i32(1, 2, 3, 0)                     # KeyType, ClockType, TimeFormat, reserved
    w.u32(start_at >> 32).u32(start_at & 0xFFFFFFFF)
    w.u32(stop_at >> 32).u32(stop_at & 0xFFFFFFFF)
    w.i32(4, 0, 1)                        # AnimationEffect, TextOnMainDisplay, TextOnStageDisplay
    write('key-cue.v40.rec', w)

    # Bible cue: John 3:16-17, one verse a page.
    c = common('John 3:16-17', 47)
    verses = [slide(Number=3 | (16 << 16), SlideType=200, Text='For God so loved', FirstBlank=1,
                    PageNumber='1650'),
              slide(Number=3 | (17 << 16), SlideType=200, Text='For God sent not', FirstBlank=1,
                    StartVerseOffset=0, PageNumber='1651')]
    bib = media_cue(1, c, FG=media_data(1, SourceType=1), Slides=verses, Stage=(1, 3, 0, '', 640))
    db = dict(SplitMode=2, Parts=[('{\\rtf1 head}', 360, 1, 0), ('', 400, 2, 1), ('', 360, 0, 0)],
              Include=(1, 0, 1),
              Tags=([(0, 'Arial', 440, 0xFFFFFF, 0, -1, 0), (2, 'Times New Roman', 300, 0x00C0FFEE, 3, 2, 1)],
                    [], []))
    bible_db = db
    w = W()
    store_db_part(w, bib, db)
    w.string('John').i16(303)
    store_slides(w, verses)
    w.i32(3, 3, 16, 17)
    w.string('KJV').string('King James Version').string('1650-1651')
    write('bible-cue.v40.rec', w)

    # Lyric cue: two stanzas played verse, chorus, verse.
    c = common('Amazing Grace', 48)
    pages = [slide(Number=1, SlideType=101, Text='Amazing Grace'),
             slide(Number=1, SlideType=0, Sub=0, Text='Amazing grace how sweet'),
             slide(Number=1, SlideType=1, Sub=1, Text='Chorus line one'),
             slide(Number=1, SlideType=1, Sub=2, Text='Chorus line two')]
    lyr = media_cue(5, c, FG=media_data(1, SourceType=1), Slides=pages, Stage=(1, 3, 0, '', 640))
    db = dict(SplitMode=1, Parts=[('', 360, 0, 0), ('{\\rtf1 \\u169? foot}', 360, 3, 0), ('', 360, 0, 0)],
              Include=(1, 1, 0))
    lyric_db = db
    w = W()
    store_db_part(w, lyr, db)
    for text in ('Amazing Grace (1779)', 'U-0042', 'John Newton', 'Public Domain', '22025', 'info\r\nline',
                 'Hymnal 7', 'guid-1', 'Sync title', '2020-01-01', '2021-02-02'):
        w.string(text)
    content = [(1, 0, 'Amazing grace how sweet'), (1, 1, 'Chorus line one\fChorus line two')]
    w.count(len(content))
    for number, kind, text in content:
        w.i32(number).u8(kind).string(text)
    groups = ['Easter', 'Classic']
    w.count(len(groups))
    for g in groups:
        w.string(g)
    write('lyric-cue.v40.rec', w)

    # Comment: type 6, the main item part, then the title.
    c = common('Pray for the choir', 49)
    w = W()
    w.i32(6)
    main_item_part(w, c)
    w.string(c['Title'])
    write('comment.v40.rec', w)

    # Script-control (loop) cue: go to cue 12, three passes, then go on.
    c = common('Loop intro', 50, Notes=['loop note'])
    w = W()
    pre_notes_head(w, 7, c)
    w.i32(12, 3, -3)                      # Go, PlayTimes, GoLast
    w.i32(c['UniqueNumber'], 13, -1)      # UniqueNumber again, UniqueGo, UniqueGoLast
    notes(w, c['Notes'])
    w.i32(0, 0, 3600000, 7200000)          # Infinity, ControlType, StartActionAt, StartThrough
    w.i32(3, 10, 0, 2500)                  # Action, Volume, bIsFade, FadeTime
    w.i32(-1, -1, -1)                      # SoundReference unique number and page, SoundOrdinal
    w.i32(-1, 0, 0)                        # TypeFileAction, bAskMeFirst, bAutoSave
    w.string('').string('')                # Message, FilePath
    w.i32(0, 0, 0, 0, 0, 0, 0)             # CloseToEnd, TimeCloseAfter, TransNumber, SubTrans, Grain, StepDelay, MessageMode
    w.i32(2, 3000, -3, -3)                 # Advance, AdvanceTime, AdvanceTarget, AdvanceTargetUnique
    write('loop-cue.v40.rec', w)

    # Section with two children: a comment and a script-control cue.
    c = common('Worship', 51, Notes=[], Index=2, CurrentPage=0, Skip=0)
    w = W()
    pre_notes_head(w, 10, c)
    w.i32(2, 2)                            # ChildrenCount, size of the child list
    child = common('Child note', 52, Index=3)
    w.i32(6)
    main_item_part(w, child)
    w.string(child['Title'])
    loop = common('Child loop', 53, Index=4, Notes=[])
    pre_notes_head(w, 7, loop)
    w.i32(-2, 0, -3, 53, 0, 0)
    notes(w, [])
    w.i32(1, 0, 0, 0, 3, 10, 0, 2500, -1, -1, -1, -1, 0, 0)
    w.string('').string('')
    w.i32(0, 0, 0, 0, 0, 0, 0, 0, 5000, -3, -3)
    write('section.v40.rec', w)

    # A damaged record: the image cue cut off inside its slide list.
    w = W()
    store_media_cue(w, img)
    w.b = w.b[:len(w.b) - 200]
    write('image-cue-truncated.bad.rec', w)

    main_xml(img, text_cue, vid, snd, key, bib, bible_db, lyr, lyric_db)


# --- XML element form ------------------------------------------------------------------
#
# One element per object, one child element per field, the value as the child's text.
# Texts carry the program's own escaping under the standard XML escaping, so "&" in a
# value is "&amp;amp;" in the file. A carriage return is written as a character
# reference so that the parser keeps it.

def program_escape(text):
    for a, b in (('&', '&amp;'), ('<', '&lt;'), ('>', '&gt;'), ('"', '&quote;'), ("'", '&apos;'),
                 ('\f', '&feed;'), ('\v', '&page;')):
        text = text.replace(a, b)
    return text


def xml_text(text):
    text = program_escape(text)
    text = text.replace('&', '&amp;').replace('<', '&lt;').replace('>', '&gt;')
    return text.replace('\r', '&#13;')


def E(name, value=None):
    """An element: a string or integer value, or a list of child elements."""
    return (name, value)


def render(node, out, depth=0):
    name, value = node
    pad = '  ' * depth
    if isinstance(value, list):
        out.append(f'{pad}<{name}>\n')
        for child in value:
            render(child, out, depth + 1)
        out.append(f'{pad}</{name}>\n')
    elif value is None or value == '':
        out.append(f'{pad}<{name}/>\n')
    else:
        out.append(f'{pad}<{name}>{xml_text(str(value))}</{name}>\n')


def write_xml(name, cue):
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n<Cantivo_Document>\n  <Version>40</Version>\n']
    render(cue, out, 1)
    out.append('</Cantivo_Document>\n')
    with open(os.path.join(HERE, name), 'w', encoding='utf-8', newline='\n') as f:
        f.write(''.join(out))


def x_time(name, parts):
    second, minute, hour, day, month, year = parts
    return E(name, [E('Second', second), E('Minute', minute), E('Hour', hour), E('Day', day),
                    E('Month', month), E('Year', year)])


# Local-time parts of the three times of the XML fixtures.
X_CREATE = (20, 13, 22, 14, 11, 2023)
X_MODIFIED = (0, 23, 22, 14, 11, 2023)
X_TEMPLATE = (40, 26, 12, 13, 9, 2020)


def x_main_item(cue_type, c):
    return [E('CueType', cue_type), E('Title', c['Title']), x_time('CreateTime', X_CREATE),
            x_time('ModificationTime', X_MODIFIED), x_time('TemplateModified', X_TEMPLATE),
            E('Template', c['Template']), E('AutoExpand', c['AutoExpand']),
            E('AutoCollapse', c['AutoCollapse']), E('NotShowOneSubcue', c['NotShowOneSubcue']),
            E('HideThumbnails', c['HideThumbnails']), E('CueNameType', c['CueNameType']),
            E('TemplateFlags', c['TemplateFlags']), E('TemplateDescription', c['TemplateDescription']),
            E('UniqueNumber', c['UniqueNumber'])]


def x_pre_notes(c):
    return [E('bFadeIn', 0), E('bFadeOut', 0), E('TimeFadeIn', 1), E('TimeFadeOut', 1),
            E('Skip', c['Skip']), E('NotesType', c['NotesType']), E('Notes', '\r\n'.join(c['Notes']))]


def x_media_data(name, d, adv):
    kind = d['kind']
    st = d['SourceType']
    ch = [E('SourceType', st), E('Advance', adv['Advance']), E('AdvanceTime', adv['AdvanceTime']),
          E('AdvanceTarget', adv['AdvanceTarget']), E('AdvanceTargetUnique', adv['AdvanceTargetUnique']),
          E('PiconMark', d['PiconMark']), E('PlayFrom', d['PlayFrom']), E('PlayTo', d['PlayTo']),
          E('PlayTimes', d['PlayTimes']), E('SoundVolume', d['SoundVolume'])]
    if st == 2:
        ch.append(E('AudioInputDevice', d['AudioInputDevice']))
    if name == 'Background':
        ch.append(E('BackgroundColor', d['BackgroundColor']))
    if name != 'Soundtrack':
        keep, horz, vert, height, width, x, y = d['Layout']
        ch += [E('LayoutType2', d['LayoutType2']), E('LayoutType', d['LayoutType2']),
               E('Layout', [E('KeepRatio', keep), E('HorzPos', horz), E('VertPos', vert),
                            E('Height', height), E('Width', width), E('X', x), E('Y', y)]),
               E('RotateAngle', d['RotateAngle']), E('FlipHorz', d['FlipHorz']),
               E('FlipVert', d['FlipVert']), E('ShearAngle', d['ShearAngle'])]
    ch.append(E('EndsWithCue', d['EndsWithCue']))
    if name == 'Soundtrack':
        ch += [E('FadeIn', d['FadeIn']), E('FadeOut', d['FadeOut']), E('NeedFadeIn', d['NeedFadeIn']),
               E('NeedFadeOut', d['NeedFadeOut'])]
    ch.append(E('Mute', d['Mute']))
    if name != 'Soundtrack':
        # Transition groups 0 to 17 keep their numbers in the legacy numbering.
        assert 0 <= d['TransNumber1'] <= 17
        ch += [E('TransNumber1', d['TransNumber1']), E('TransNumber', d['TransNumber1']),
               E('SubTrans', d['SubTrans']), E('TransitionName', d['TransitionName']),
               E('SubTransitionName', d['SubTransitionName']), E('Grain', d['Grain']),
               E('StepDelay', d['StepDelay'])]
        if name != 'Foreground':
            ch.append(E('SetBGColor', d['SetBGColor']))
    ch += [E('Loop', 1 if d['PlayTimes'] == 0 else 0), E('SoundAllow', 0), E('ThisSubcueOnly', 0),
           E('Path', d['Path']), E('InheritType', 8), E('TemplateFlags', d['TemplateFlags'])]
    if st == 3 and name != 'Soundtrack':
        ch += [E('DVDTitle', d['DVDTitle']), E('DVDChapter', d['DVDChapter']),
               E('AudioStream', d['AudioStream']), E('ThumbBookmark', d['ThumbBookmark']),
               E('InBookmark', d['InBookmark']), E('Subtitles', d['Subtitles'])]
    if st in (0, 6, 3):
        ch += [E('Duration', d['Duration']), E('sizeX', d['sizeX']), E('sizeY', d['sizeY'])]
    return E(name, ch)


def x_text_layout(name, t):
    cf, pf = t['cf'], t['pf']
    kind, sx, sy, sop, ow, oop, scol, ocol = t['TextEffect']
    mask = cf['Mask'] - (1 << 32) if cf['Mask'] >= 1 << 31 else cf['Mask']
    return E(name, [
        E('cf', [E('Mask', mask), E('Face', cf['Face']), E('Effects', cf['Effects']),
                 E('Height', cf['Height']), E('Offset', cf['Offset']), E('Color', cf['Color']),
                 E('CharSet', cf['CharSet']), E('PitchAndFamily', cf['PitchAndFamily']),
                 E('BackColor', cf['BackColor']), E('UnderlineType', cf['UnderlineType'])]),
        E('pf', [E('StartIndent', pf['StartIndent']), E('RightIndent', pf['RightIndent']),
                 E('Offset', pf['Offset']), E('Alignment', pf['Alignment']),
                 E('SpaceBefore', pf['SpaceBefore']), E('SpaceAfter', pf['SpaceAfter']),
                 E('LineSpacing', pf['LineSpacing']), E('LineSpacingRule', pf['LineSpacingRule'])]),
        E('GridLines', t['GridLines']), E('TopIndent', t['TopIndent']),
        E('BottomIndent', t['BottomIndent']), E('LeftIndent', t['LeftIndent']),
        E('RightIndent', t['RightIndent']), E('AlignmentVert', t['AlignmentVert']),
        E('TextEffect', [E('TextEffectType', kind), E('ShadowX', sx), E('ShadowY', sy),
                         E('ShadowOpacity', sop), E('ShadowColor', scol), E('OutlineWidth', ow),
                         E('OutlineOpacity', oop), E('OutlineColor', ocol)]),
        E('SizeScreenX', t['SizeScreenX']), E('SizeScreenY', t['SizeScreenY']), E('Flags', t['Flags'])])


def x_stage_data(header, footer, body, text, size):
    return E('StageData', [E('Header', header), E('Footer', footer), E('Body', body),
                           E('StageText', text), E('HFFontSize', size)])


def x_loop_command(l):
    """The command element, then the sound-control target, which goes into the cue's own
    element right after it."""
    triggers = [E('Media', ''), E('MediaType', l['TimeBase']), E('TimepointsCount', len(l['Triggers']))]
    previous = 0
    for i, (start, command, page) in enumerate(l['Triggers']):
        triggers += [E(f'Timepoint{i}', start - previous), E(f'Command{i}', command), E(f'Page{i}', page)]
        previous = start
    return [E('LoopCommand', [
        E('ControlType', l['ControlType']), E('Go', l['Go']), E('PlayTimes', l['PlayTimes']),
        E('Infinity', l['Infinity']), E('GoUnique', -2), E('StartActionAt', l['StartActionAt']),
        E('StartThrough', l['StartThrough']), E('Action', l['Action']), E('Volume', l['Volume']),
        E('bIsFade', l['bIsFade']), E('FadeTime', l['FadeTime']), E('TypeFileAction', l['TypeFileAction']),
        E('bAskMeFirst', l['bAskMeFirst']), E('bAutoSave', l['bAutoSave']), E('Message', l['Message']),
        E('FilePath', l['FilePath']), E('CloseToEnd', l['CloseToEnd']),
        E('TimeCloseAfter', l['TimeCloseAfter']), E('MessageMode', l['MessageMode']),
        E('TransNumber', l['TransNumber']), E('SubTrans', l['SubTrans']), E('Grain', l['Grain']),
        E('StepDelay', l['StepDelay']), E('TBMTrigger', triggers)])] + x_cue_reference(l['UID'], l['Page'])


def x_cue_reference(uid, page):
    return [E('SoundUID', uid if page == -1 else uid * 1000 + page + 1), E('UID', uid), E('Page', page)]


def x_slides(slides):
    ch = [E('ArraySize', len(slides))]
    for i, s in enumerate(slides):
        kind = s['SlideType']
        types = ([E('Type1', kind), E('Type', {4: 1, 7: 3}.get(kind, 0))] if 4 <= kind <= 11
                 else [E('Type', kind)])
        el = [E('Number', s['Number'])] + types + [
            E('Title', s['Title']), E('TitleType', s['TitleType']), E('Note', s['Note']),
            E('NoteType', s['NoteType']), E('Sub', s['Sub']), E('NextSymbol', s['NextSymbol']),
            E('LastBreak', s['LastBreak']), E('FirstBlank', s['FirstBlank']), E('SkipPage', s['SkipPage'])]
        if s['StartVerseOffset']:
            el.append(E('StartVerseOffset', s['StartVerseOffset']))
        el += [E('FGTransition', s['FGTransition']), E('FGTransitionSpeed', s['FGTransitionSpeed']),
               E('Text', s['Text']), x_media_data('Foreground', s['FG'], s),
               x_media_data('Background', s['BG'], s), x_media_data('Soundtrack', s['ST'], s),
               x_stage_data(*s['Stage']), E('PageNumber', s['PageNumber'])]
        ch.append(E(f'Element{i}', el))
    return E('PlayOrder', ch)


def x_media_cue(m):
    """Main item, command, foreground, text layout, slides, transition, background and
    soundtrack, pre-notes, then the stage group."""
    c = m['cue']
    ch = x_main_item(m['type'], c) + x_loop_command(m['Loop'])
    ch += [x_media_data('Foreground', m['FG'], m), x_text_layout('TextData', m['TextData']),
           x_slides(m['Slides']), E('FGTransition', m['FGTransition']),
           E('FGTransitionSpeed', m['FGTransitionSpeed']),
           x_media_data('Background', m['BG'], m), x_media_data('Soundtrack', m['ST'], m)]
    ch += x_pre_notes(c)
    keep, horz, vert, height, width, x, y = m['StageLayout']
    ch += [E('StageLayoutType', m['StageLayoutType']), x_text_layout('StageTextData', m['StageTextData']),
           E('StageLayout', [E('KeepRatio', keep), E('HorzPos', horz), E('VertPos', vert),
                             E('Height', height), E('Width', width), E('X', x), E('Y', y)]),
           x_stage_data(*m['Stage'])]
    return E('CueN0', ch)


def x_loop_item(c, l, advance):
    ch = x_main_item(7, c) + [
        E('Skip', c['Skip']), E('Go', l['Go']), E('PlayTimes', l['PlayTimes']), E('Infinity', l['Infinity']),
        E('GoLast', l['GoLast']), E('UniqueGo', l['UniqueGo']), E('UniqueGoLast', l['UniqueGoLast']),
        x_media_data('Background', media_data(0), advance),
        x_media_data('Soundtrack', media_data(2, PlayTimes=1), advance)]
    ch += x_pre_notes(c)
    ch += [E('ControlType', l['ControlType']), E('StartActionAt', l['StartActionAt']),
           E('StartThrough', l['StartThrough']), E('Action', l['Action'])]
    ch += x_cue_reference(l['UID'], l['Page'])
    ch += [E('SoundOrdinal', l['SoundOrdinal']), E('Volume', l['Volume']), E('bIsFade', l['bIsFade']),
           E('FadeTime', l['FadeTime']), E('TypeFileAction', l['TypeFileAction']),
           E('bAskMeFirst', l['bAskMeFirst']), E('bAutoSave', l['bAutoSave']), E('Message', l['Message']),
           E('FilePath', l['FilePath']), E('CloseToEnd', l['CloseToEnd']),
           E('TimeCloseAfter', l['TimeCloseAfter']), E('MessageMode', l['MessageMode']),
           E('TransNumber', l['TransNumber']), E('SubTrans', l['SubTrans']), E('Grain', l['Grain']),
           E('StepDelay', l['StepDelay'])]
    return E('CueN0', ch)


def x_db_part(db):
    ch = [E('SplitMode', db['SplitMode'])]
    for name, (rtf, _height, placement, brk) in zip(('Header', 'Footer', 'TitleScreen'), db['Parts']):
        ch.append(E(name, [E('RTFText', rtf), E('Placement', placement), E('BreakOnLastPos', brk)]))
    title, blank, blank_top = db['Include']
    return ch + [E('IncludeTitleScreen', title), E('IncludeBlankScreen', blank),
                 E('IncludeBlankScreenTop', blank_top)]


def x_file_time(name, value):
    low, high = value & 0xFFFFFFFF, value >> 32
    signed = lambda v: v - (1 << 32) if v >= 1 << 31 else v
    return E(name, [E('LowDateTime', signed(low)), E('HighDateTime', signed(high))])


def x_string_array(name, items):
    return E(name, [E('ArraySize', len(items))] + [E(f'Element{i}', t) for i, t in enumerate(items)])


def main_xml(img, txt, vid, snd, key, bib, bible_db, lyr, lyric_db):
    write_xml('image-cue.v40.xml', x_media_cue(img))
    write_xml('text-cue.v40.xml', x_media_cue(txt))
    write_xml('video-cue.v40.xml', x_media_cue(vid))
    write_xml('sound-cue.v40.xml', x_media_cue(snd))

    name, ch = x_media_cue(key)
    ch += [E('KeyType', 1), E('ClockType', 2), E('TimeFormat', 3),
           x_file_time('StartAt', 0x01D9A0B0C0D0E0F0), x_file_time('StopAt', 0x01D9A0B1C2D3E4F5),
           E('AnimationEffect', 4), E('TextOnMainDisplay', 0), E('TextOnStageDisplay', 1)]
    write_xml('key-cue.v40.xml', (name, ch))

    # The version name goes into "Abbrev" too; the abbreviation itself is not in the element.
    name, ch = x_media_cue(bib)
    ch += x_db_part(bible_db) + [
        E('Book', 'John'), E('BookNumber', 303), E('Abbrev', 'King James Version'),
        E('Version', 'King James Version'), E('FirstChapter', 3), E('LastChapter', 3),
        E('FirstVerse', 16), E('LastVerse', 17), E('PageRange', '1650-1651')]
    write_xml('bible-cue.v40.xml', (name, ch))

    name, ch = x_media_cue(lyr)
    content = [(1, 0, 'Amazing grace how sweet'), (1, 1, 'Chorus line one\fChorus line two')]
    ch += x_db_part(lyric_db) + [
        E('SongTitle', 'Amazing Grace (1779)'), E('SongID', 'U-0042'), E('Author', 'John Newton'),
        E('Copyright', 'Public Domain'), E('CCLI', '22025'), E('Info', 'info\r\nline'),
        E('Hymnal', 'Hymnal 7'), E('TLSongID', 901), E('TLSongViewID', 902),
        E('SynchoraSongGUID', 'guid-1'), E('SynchoraSongTitle', 'Sync title'),
        E('SynchoraCreate', '2020-01-01'), E('SynchoraModified', '2021-02-02'),
        E('Content', [E('ArraySize', len(content))] + [
            E(f'Element{i}', [E('Number', number), E('Type', kind), E('strText', text)])
            for i, (number, kind, text) in enumerate(content)]),
        x_string_array('Groups', ['Easter', 'Classic'])]
    write_xml('lyric-cue.v40.xml', (name, ch))

    c = common('Pray for the choir', 49)
    write_xml('comment.v40.xml', E('CueN0', x_main_item(6, c)))

    c = common('Worship', 51, Skip=1)
    write_xml('section.v40.xml', E('CueN0', x_main_item(10, c) + [E('Skip', 1), E('ChildrenCount', 2)]))

    c = common('Loop intro', 50, Notes=['loop note'])
    l = dict(Go=12, PlayTimes=3, Infinity=0, GoLast=-3, UniqueGo=13, UniqueGoLast=-1, ControlType=0,
             StartActionAt=3600000, StartThrough=7200000, Action=3, UID=-1, Page=-1, SoundOrdinal=-1,
             Volume=10, bIsFade=0, FadeTime=2500, TypeFileAction=-1, bAskMeFirst=0, bAutoSave=0,
             Message='', FilePath='', CloseToEnd=0, TimeCloseAfter=0, MessageMode=0, TransNumber=0,
             SubTrans=0, Grain=0, StepDelay=0)
    advance = dict(Advance=2, AdvanceTime=3000, AdvanceTarget=-3, AdvanceTargetUnique=-3)
    write_xml('loop-cue.v40.xml', x_loop_item(c, l, advance))


if __name__ == '__main__':
    main()
