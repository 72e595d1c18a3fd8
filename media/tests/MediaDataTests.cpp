/*
 * Checks the media record of a cue layer: its defaults, its copy and merge rules, its layout
 * conversions, and its binary and XML forms. Most form tests fill a record with telling values,
 * write it, read it back into a fresh record of the same layer kind, and compare that with an
 * expected record from which the fields the form omits were reset. Hand-written bytes and XML text
 * are read as well, since a round trip alone cannot notice a mistake that saving and loading
 * share. The helpers for bytes, distinct values, owner facts and parsing keep no state between
 * tests, but the message box test mode is global and is cleared before use.
 */
#include "media/MediaClassification.h"
#include "media/MediaData.h"
#include "base/XmlExchange.h"
#include "platform/Archive.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <fstream>

namespace {

// Little-endian bytes as the archive writes them.
class Bytes {
public:
    // Appends the lowest byte first, so 0x145 becomes 45 01 00 00. The value is made unsigned
    // before shifting, which gives negative numbers their two's complement bytes. Returning the
    // object lets a record be written as one chain.
    Bytes& i32(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        return *this;
    }
    // An 8-bit archive string (length byte, then the characters).
    Bytes& str(const std::string& s)
    {
        // Good for short strings only: the length is cut to one byte, and 0xFF in this place
        // starts the escape for other string forms, as the bogus input test below shows.
        data.push_back(uint8_t(s.size()));
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    std::vector<uint8_t> data;
};

// Sends a record through the binary form. The storing archive is destroyed before the file is
// rewound, so writing is over when reading starts. The stream does not hold the layer kind, so the
// new record must be built with the original's kind for Load to expect the same fields.
CMediaData StoreAndLoad(const CMediaData& original)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        original.Store(ar);
    }
    file.Seek(0);
    CMediaData loaded(original.GetLayerKind());
    CArchive ar(&file, CArchive::load);
    loaded.Load(ar);
    // Bytes left over would mean that Load reads fewer fields than Store writes, which a
    // comparison of the records might not reveal.
    EXPECT_EQ(ar.Remaining(), 0u);
    return loaded;
}

// Gives the fields values that differ from the defaults and, where their range allows, from each
// other, so a field that is dropped or swapped shows up in a comparison. WinLottery is not set
// here. A field added to the record needs a line here, or the round trips will not exercise it.
void FillDistinct(CMediaData& d, int32_t sourceType)
{
    d.SourceType = sourceType;
    d.TemplateFlags = 0x145;
    d.TransitionName = wxS("Zigzag");
    d.SubTransitionName = wxS("Wide");
    d.TransNumber1 = 21;
    d.SubTrans = 2;
    d.Grain = 7;
    d.StepDelay = 9;
    d.BackgroundColor = 0x00123456;
    // The accented letter makes the path unfit for plain ASCII, so the round trips also test how
    // text is encoded.
    d.Path = wxS("/media/clip \u00e9.avi");
    d.MediaTypeFlags = kMediaVideo;
    d.PlayFrom = 100;
    d.PlayTo = 9000;
    d.PlayTimes = 3;
    d.SoundVolume = 6;
    d.FadeIn = 1200;
    d.FadeOut = 800;
    d.NeedFadeIn = 1;
    d.NeedFadeOut = 1;
    d.Mute = 1;
    d.Duration = 12345;
    d.EndsWithCue = 1;
    d.LayoutType2 = 4;
    d.Layout = {0, 2, 0, 5000, 6000, 10, 20};
    d.sizeX = 640;
    d.sizeY = 480;
    d.PiconMark = 4500;
    d.SetBGColor = 1;
    d.RotateAngle = 90;
    d.FlipHorz = 1;
    d.FlipVert = 1;
    d.ShearAngle = 5;
    d.IsSolar = 1, d.Solar = 11, d.IsOil = 1, d.Oil = 12, d.IsPoster = 1, d.Poster = 13, d.IsMosaic = 1;
    d.Mosaic = 14, d.IsNoise = 1, d.Noise = 15, d.Opacity = 16, d.Contrast = 17, d.Sharp = 18, d.Hue = 19;
    d.Sat = 20, d.Lum = 21, d.Invert = 1, d.Emboss = 1, d.BW = 1;
    d.DVDTitle = 3;
    d.DVDChapter = 4;
    d.AudioStream = 1;
    d.InBookmark = wxS("00ff10");
    d.ThumbBookmark = wxS("abcdef");
    d.Subtitles = -1;
    d.AudioInputDevice = wxS("Mic");
}

} // namespace

TEST(MediaData, NewRecordHasTheDefaults)
{
    CMediaDataFG d;
    EXPECT_EQ(d.GetLayerKind(), kLayerForeground);
    EXPECT_EQ(d.GetSourceDisplayName(), wxS("(none)"));
    EXPECT_EQ(d.LayoutType2, 3);
    EXPECT_EQ(d.FadeIn, 3000);
    EXPECT_EQ(d.FadeOut, 3000);
    EXPECT_EQ(d.SoundVolume, 10);
    EXPECT_EQ(d.PiconMark, 1000);
    EXPECT_EQ(d.DVDTitle, 1);
    EXPECT_EQ(d.PlayTo, 1);
    EXPECT_EQ(d.TransNumber1, 1);
    EXPECT_EQ(d.InheritType, 8);
    CCueData block;
    EXPECT_EQ(block.AdvanceTime, 5000);
    EXPECT_EQ(block.AdvanceTarget, -3);
    EXPECT_EQ(block.Background.GetLayerKind(), kLayerBackground);
    // Each layer record points back at the block that holds it. A copied block must point its
    // layers at itself; a pointer taken over from the original would dangle once that block is
    // gone.
    EXPECT_EQ(block.Soundtrack.GetCueDataBlock(), &block);
    CCueData copy(block);
    EXPECT_EQ(copy.Foreground.GetCueDataBlock(), &copy);
}

TEST(MediaData, DisplayNamesAndDescriptions)
{
    CMediaDataBG d;
    // The path is filled first to show that changing the type through SetSourceType empties it.
    d.Path = wxS("x");
    d.SetSourceType(kSourceColor);
    EXPECT_TRUE(d.Path.empty());
    EXPECT_EQ(d.GetSourceDisplayName(), wxS("(color)"));
    d.SetSourceType(kSourceDvd);
    EXPECT_EQ(d.GetSourceDisplayName(), wxS("DVD"));
    d.SetSourceType(kSourceBookBack);
    EXPECT_EQ(d.GetSourceDisplayName(), wxS("(BookBack)"));
    d.SetSourceType(kSourceMixed);
    EXPECT_EQ(d.GetSourceDisplayName(), wxS(" "));
    d.SetSourceType(kSourceInheritStanza);
    EXPECT_EQ(d.GetSourceDisplayName(), wxS("(Inherit from stanza)"));

    d.SourceType = kSourceCapture;
    d.Path = wxS("Cam");
    d.AudioInputDevice = wxS("Mic");
    EXPECT_EQ(d.GetSourceDescription(), wxS("Capture://Cam\nMic"));

    d.SourceType = kSourceDvd;
    d.DVDTitle = 2;
    // The key of a disc is the title, an underscore and the PiconMark, here 2 and the default
    // 1000. Other titles of the same disc thus get other keys, while a file needs the mark alone.
    EXPECT_EQ(d.GetThumbnailKey(), wxS("2_1000"));
    d.SourceType = kSourceFile;
    EXPECT_EQ(d.GetThumbnailKey(), wxS("1000"));
}

// The first argument is the cue type at hand, and the answer is the type that the source asks for
// on that layer. Sound, for example, gives 4 on the soundtrack but no cue type on the foreground.
TEST(MediaData, CueTypeImpliedBySource)
{
    CMediaDataFG d;
    d.SourceType = kSourceFile;
    d.MediaTypeFlags = kMediaSound;
    EXPECT_EQ(d.GetCueTypeForLayer(3, kLayerForeground), kNoCueType);
    EXPECT_EQ(d.GetCueTypeForLayer(3, kLayerSoundtrack), 4);
    EXPECT_TRUE(d.IsValidForLayer(4, kLayerSoundtrack));
    d.MediaTypeFlags = kMediaNone;
    // With no known media type there is nothing to derive from, so the cue type passed in, 13,
    // comes back unchanged.
    EXPECT_EQ(d.GetCueTypeForLayer(13, kLayerForeground), 13);
    d.MediaTypeFlags = kMediaPowerPointZip;
    EXPECT_EQ(d.GetCueTypeForLayer(0, kLayerForeground), 9);
    EXPECT_EQ(d.GetCueTypeForLayer(0, kLayerBackground), kNoCueType);
    d.MediaTypeFlags = kMediaFlash;
    EXPECT_TRUE(d.IsPlayableForLayer(0, kLayerBackground));
    // The flags still say Flash here, yet the result is 13 and the source is not playable: for a
    // web source the source type decides, not the flags.
    d.SourceType = kSourceWeb;
    EXPECT_EQ(d.GetCueTypeForLayer(0, kLayerBackground), 13);
    EXPECT_FALSE(d.IsPlayable());
    d.SourceType = kSourceCapture;
    EXPECT_EQ(d.GetCueTypeForLayer(0, kLayerSoundtrack), 3);
    EXPECT_TRUE(d.IsPlayable());
    d.SourceType = kSourceColor;
    EXPECT_EQ(d.GetCueTypeForLayer(2, kLayerForeground), kNoCueType);
}

TEST(MediaData, LayoutKindRules)
{
    // Each row holds the kind before, the new cue type, the old cue type and the kind expected
    // after. The first row turns kind 7 into 4 when type 2 becomes 3, and the fifth goes back from
    // 4 to 7. Kind 5 stays as it is in the sixth row.
    struct Case { int kind, newType, oldType, expected; };
    const Case cases[] = {
        {7, 3, 2, 4}, {7, 8, 2, 2}, {7, 9, 2, 1}, {1, 9, 2, 1}, {4, 2, 3, 7}, {5, 2, 3, 5}, {2, 13, 8, 7},
    };
    for (const Case& c : cases) {
        CMediaDataFG d;
        d.LayoutType2 = c.kind;
        d.AdjustLayoutForCueType(c.newType, c.oldType);
        EXPECT_EQ(d.LayoutType2, c.expected) << c.kind << " " << c.newType << " " << c.oldType;
    }
    // Here the meaning of the old number depends on the cue type: kind 4 becomes 0 for type 3 but
    // 5 for type 2, so the conversion needs the cue type as well as the number.
    struct Legacy { int kind, cueType, expected; };
    const Legacy legacy[] = {{4, 3, 0}, {6, 3, 0}, {3, 3, 4}, {2, 8, 0}, {3, 2, 7}, {4, 2, 5}, {5, 2, 6}, {1, 2, 1}};
    for (const Legacy& c : legacy)
        EXPECT_EQ(CMediaData::ConvertLegacyLayoutKind(c.kind, c.cueType), c.expected) << c.kind << " " << c.cueType;
    EXPECT_TRUE(CMediaData::IsDefaultLayoutForCueType(1, 17));
    EXPECT_FALSE(CMediaData::IsDefaultLayoutForCueType(7, 3));
}

TEST(MediaData, ApplySourceAdaptsLayoutToTheNewCueType)
{
    CMediaDataBG d;
    d.LayoutType2 = 7;
    // The file does not exist, so the video type can only come from the path's extension. Kind 7
    // then turns into 4, as in the first row of the rules table above.
    d.ApplySourceForCueType(0, wxS("/nowhere/clip.avi"), kSourceFile, kLayerBackground);
    EXPECT_EQ(d.MediaTypeFlags, kMediaVideo);
    EXPECT_EQ(d.LayoutType2, 4);
    CMediaDataBG noItem;
    // Without a cue type there is no item to adapt to, and the media type is left at 0 although
    // the path names a video.
    noItem.ApplySourceForCueType(kNoCueType, wxS("/nowhere/clip.avi"), kSourceFile, kLayerBackground);
    EXPECT_EQ(noItem.MediaTypeFlags, 0);
}

// What is copied depends on both the receiving layer and the source type. From the same source,
// the soundtrack takes the fades but no transition or size, and the foreground takes the
// transition, effects and layout but keeps its own fades of 3000.
TEST(MediaData, CopyFromFollowsLayerAndSourceType)
{
    CMediaDataFG source;
    FillDistinct(source, kSourceFile);
    // Set by hand because FillDistinct leaves it out; the foreground must still end up with 0, as
    // this field is not copied.
    source.WinLottery = 1;

    CMediaDataST soundtrack;
    soundtrack.CopyFrom(source);
    EXPECT_EQ(soundtrack.FadeIn, 1200);
    EXPECT_EQ(soundtrack.NeedFadeOut, 1);
    EXPECT_EQ(soundtrack.TransNumber1, 1);
    EXPECT_TRUE(soundtrack.TransitionName.empty());
    EXPECT_EQ(soundtrack.sizeX, 0);

    CMediaDataFG foreground;
    foreground.CopyFrom(source);
    EXPECT_EQ(foreground.TransNumber1, 21);
    EXPECT_EQ(foreground.TransitionName, wxS("Zigzag"));
    EXPECT_EQ(foreground.FadeIn, 3000);
    EXPECT_EQ(foreground.Solar, 11);
    EXPECT_EQ(foreground.WinLottery, 0);
    EXPECT_EQ(foreground.Layout, source.Layout);

    CMediaDataFG inherit;
    // An inheriting source takes its content from elsewhere, so the path and colour that the
    // source record still holds must not come along.
    source.SourceType = kSourceInheritCue;
    inherit.CopyFrom(source);
    EXPECT_TRUE(inherit.Path.empty());
    EXPECT_EQ(inherit.BackgroundColor, 0);
}

TEST(MediaData, MultipleSelectionMergeMarksAndKeepsDifferences)
{
    CMediaDataFG a, b;
    a.SourceType = b.SourceType = kSourceColor;
    a.PlayTimes = 1;
    b.PlayTimes = 4;
    a.FlipHorz = 1;
    a.TransitionName = wxS("x");

    CMediaDataFG summary(a);
    // Both fields are assigned again so that the merge starts from the values of a, whatever a
    // copy of a colour source carries over.
    summary.PlayTimes = a.PlayTimes;
    summary.FlipHorz = a.FlipHorz;
    // With true, the other record is merged into the summary. Equal fields stay, and differing
    // ones get a marker: 1 and 4 give kMixedInt, flags 1 and 0 give kMixedFlag, and differing
    // names give a single blank.
    EXPECT_TRUE(summary.MergeForMultiSelection(b, true, nullptr, kLayerForeground));
    EXPECT_EQ(summary.PlayTimes, kMixedInt);
    EXPECT_EQ(summary.FlipHorz, kMixedFlag);
    EXPECT_EQ(summary.TransitionName, wxS(" "));
    EXPECT_EQ(summary.SourceType, kSourceColor);

    // With false the direction turns round and the summary is written into each selected record.
    // Fields that still hold a marker are skipped, so a and b keep their own PlayTimes, while the
    // volume of 3, a real value, reaches both.
    summary.SoundVolume = 3;
    summary.MergeForMultiSelection(a, false, nullptr, kLayerForeground);
    summary.MergeForMultiSelection(b, false, nullptr, kLayerForeground);
    EXPECT_EQ(a.PlayTimes, 1);
    EXPECT_EQ(b.PlayTimes, 4);
    EXPECT_EQ(a.FlipHorz, 1);
    EXPECT_EQ(b.FlipHorz, 0);
    EXPECT_EQ(a.TransitionName, wxS("x"));
    EXPECT_EQ(a.SoundVolume, 3);
    EXPECT_EQ(b.SoundVolume, 3);
}

TEST(MediaData, TemplateSettingsTakeOnlyTheFlaggedGroups)
{
    CMediaDataFG source;
    FillDistinct(source, kSourceFile);
    CMediaDataFG d;
    // The source differs from the defaults in every field checked here. PlayFrom staying 0 instead
    // of 100, the empty path and transition 1 therefore show that nothing beyond the flagged
    // groups was taken.
    d.ApplyTemplateSettings(kTemplatePlayback | kTemplateEnd, source, nullptr, false, kLayerForeground);
    EXPECT_EQ(d.TemplateFlags, kTemplatePlayback | kTemplateEnd);
    EXPECT_EQ(d.PlayTimes, 3);
    EXPECT_EQ(d.PlayTo, 9000);
    EXPECT_EQ(d.EndsWithCue, 1);
    EXPECT_EQ(d.PlayFrom, 0);
    EXPECT_TRUE(d.Path.empty());
    EXPECT_EQ(d.TransNumber1, 1);
    // This second call brings in the transition number 21 that the first one left alone, together
    // with the effects.
    d.ApplyTemplateSettings(kTemplateEffects, source, nullptr, true, kLayerForeground);
    EXPECT_EQ(d.Lum, 21);
    EXPECT_EQ(d.TransNumber1, 21);
}

// --- Binary form --------------------------------------------------------------------

TEST(MediaDataArchive, RoundTripOfEveryLayerAndSourceType)
{
    // Three layers by ten source types give thirty records, since the set of stored fields depends
    // on both.
    for (int kind : {kLayerBackground, kLayerForeground, kLayerSoundtrack}) {
        for (int type : {kSourceNone, kSourceFile, kSourceEmbeddedText, kSourceCapture, kSourceDvd, kSourceWeb,
                         kSourceBookBack, kSourceColor, kSourceInheritCue, kSourceInheritStanza}) {
            CMediaData original(kind);
            FillDistinct(original, type);
            const CMediaData loaded = StoreAndLoad(original);
            // What the form carries for this layer and source type is exactly what CopyFrom
            // copies, except the fields the form leaves out.
            CMediaData expected(kind);
            expected.CopyFrom(original);
            if (type != kSourceCapture)
                expected.AudioInputDevice = wxString();
            if (type == kSourceColor) {
                // The archive keeps a colour source's play settings, which copies drop.
                expected.Path = original.Path;
                expected.MediaTypeFlags = original.MediaTypeFlags;
                expected.PlayFrom = original.PlayFrom, expected.PlayTo = original.PlayTo;
                expected.PlayTimes = original.PlayTimes, expected.SoundVolume = original.SoundVolume;
                expected.Mute = original.Mute, expected.Duration = original.Duration;
                expected.EndsWithCue = original.EndsWithCue;
                if (kind == kLayerSoundtrack) {
                    // The cast makes this assign the fade part alone; the rest of the expected
                    // record stays as built so far.
                    static_cast<MDFade&>(expected) = original;
                } else {
                    // Layout, size and PiconMark belong to the visual layers, so a soundtrack
                    // skips them and has its fades in their place.
                    expected.Layout = original.Layout;
                    expected.sizeX = original.sizeX, expected.sizeY = original.sizeY;
                    expected.PiconMark = original.PiconMark;
                }
            }
            if (kind == kLayerSoundtrack)
                expected.LayoutType2 = CMediaData(kind).LayoutType2;   // soundtracks carry no layout
            if (kind == kLayerSoundtrack || type == kSourceInheritCue || type == kSourceInheritStanza ||
                type == kSourceEmbeddedText || type == kSourceColor)
                expected.AudioInputDevice = wxString();
            EXPECT_EQ(loaded, expected) << "kind " << kind << " type " << type;
        }
    }
}

// These bytes are written by hand, independently of Store, so they pin the field order itself. A
// field moved in both Store and Load would pass the round trip but fail here.
TEST(MediaDataArchive, ReadsHandMadeColourRecords)
{
    // A colour soundtrack: no transition, the play settings and fades, then it stops.
    Bytes st;
    st.i32(kSourceColor).i32(0x40).i32(0x00FF00FF).str("").i32(0).i32(1).i32(2).i32(0).i32(7);
    // The four values differ enough to catch a shifted read: FadeOut must be the second, 200, and
    // NeedFadeIn the third, 1.
    st.i32(100).i32(200).i32(1).i32(0);   // fades
    st.i32(1).i32(1).i32(5000).i32(1);    // Mute, loop, Duration, EndsWithCue
    CMemFile stFile(st.data.data(), st.data.size());
    CArchive stAr(&stFile, CArchive::load);
    CMediaDataST soundtrack;
    soundtrack.Load(stAr);
    // Nothing may be left over, which proves that a colour soundtrack ends with EndsWithCue.
    EXPECT_EQ(stAr.Remaining(), 0u);
    EXPECT_EQ(soundtrack.BackgroundColor, 0x00FF00FF);
    EXPECT_EQ(soundtrack.PlayTo, 2);
    EXPECT_EQ(soundtrack.SoundVolume, 7);
    EXPECT_EQ(soundtrack.FadeOut, 200);
    EXPECT_EQ(soundtrack.NeedFadeIn, 1);
    EXPECT_EQ(soundtrack.Duration, 5000);

    // A colour background stops after PiconMark.
    Bytes bg;
    // Unlike the soundtrack, a background has its transition between the template flags and the
    // colour: number 11, a further value, the two names and two more numbers.
    bg.i32(kSourceColor).i32(0).i32(11).i32(1).str("Wave").str("Up").i32(33).i32(4);
    bg.i32(0x00102030).str("").i32(0).i32(0).i32(1).i32(0).i32(10);
    bg.i32(0).i32(1).i32(0).i32(0);
    bg.i32(7);                                                        // LayoutType2
    bg.i32(1).i32(1).i32(1).i32(100).i32(200).i32(3).i32(4);          // layout at version 30
    bg.i32(320).i32(240).i32(1000);
    CMemFile bgFile(bg.data.data(), bg.data.size());
    CArchive bgAr(&bgFile, CArchive::load);
    CMediaDataBG background;
    background.Load(bgAr);
    EXPECT_EQ(bgAr.Remaining(), 0u);
    EXPECT_EQ(background.TransNumber1, 11);
    EXPECT_EQ(background.TransitionName, wxS("Wave"));
    EXPECT_EQ(background.LayoutType2, 7);
    // The width is the fifth of the seven layout values, so it must be 200 and not the 100 before
    // it.
    EXPECT_EQ(background.Layout.Width, 200);
    EXPECT_EQ(background.sizeY, 240);

    // The stored form of the same background is byte for byte what we read (strings
    // are written in the UTF-16 form, so compare through a second load).
    const CMediaData again = StoreAndLoad(background);
    EXPECT_EQ(again, background);
}

TEST(MediaDataArchive, ShortOrBogusInputFailsCleanly)
{
    Bytes b;
    // Four integers bring the reader to the transition name, as in the colour background above, so
    // the bad length is met while a string is being read.
    b.i32(kSourceFile).i32(0).i32(1).i32(0);
    // Each step claims a longer length field: FF FE FF announces UTF-16, the next FF a 16-bit
    // length, and FF FF a 32-bit one, which is then 0x7FFFFFFF characters. Load has to throw
    // because the file holds nothing of the kind.
    b.data.push_back(0xFF);   // a string length marker ...
    b.data.push_back(0xFE);
    b.data.push_back(0xFF);
    b.data.push_back(0xFF);   // ... claiming a huge UTF-16 string
    b.data.push_back(0xFF);
    b.data.push_back(0xFF);
    b.i32(0x7FFFFFFF);
    CMemFile file(b.data.data(), b.data.size());
    CArchive ar(&file, CArchive::load);
    CMediaDataFG d;
    EXPECT_THROW(d.Load(ar), CArchiveException);

    Bytes shortData;
    // Only the source type is there, so the next read runs past the end and must throw instead of
    // leaving the fields at made-up values.
    shortData.i32(kSourceFile);
    CMemFile shortFile(shortData.data.data(), shortData.data.size());
    CArchive shortAr(&shortFile, CArchive::load);
    EXPECT_THROW(d.Load(shortAr), CArchiveException);
}

TEST(MediaDataArchive, LayoutRecordOfOldFilesCarriesTwoMoreValues)
{
    Bytes b;
    // Nine integers stand for the seven fields of the record. Version 25 has two extra values near
    // the front, which are read and dropped, so the result starts with 0, 2, 1.
    b.i32(0).i32(0).i32(0).i32(2).i32(1).i32(10).i32(20).i32(30).i32(40);
    CMemFile file(b.data.data(), b.data.size());
    CArchive ar(&file, CArchive::load);
    MediaSettingsRecord r;
    r.Load(ar, 25);
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_EQ(r, (MediaSettingsRecord{0, 2, 1, 10, 20, 30, 40}));
    CMemFile out;
    CArchive outAr(&out, CArchive::store);
    // Storing for the same version must put the two extra values back as zeros, or the bytes would
    // not match the input. The archive is still open when they are compared, so the check relies
    // on written data reaching the file at once.
    r.Store(outAr, 25);
    EXPECT_EQ(out.Data(), b.data);
}

TEST(MediaDataArchive, PathOnlyFormConvertsTheOldLayoutKind)
{
    CMediaDataBG d;
    d.LayoutType2 = 3;
    Bytes b;
    b.str("C:\\Show\\clip.avi");
    CMemFile file(b.data.data(), b.data.size());
    CArchive ar(&file, CArchive::load);
    // This form holds nothing but the path. The media type follows from the extension, the source
    // becomes a file, and the kind already in the record is taken as an old number: 3 for a video
    // becomes 4.
    d.SerializeSourcePath(ar, nullptr, kLayerBackground);
    EXPECT_EQ(d.LayoutType2, 4);   // a video's old kind 3
    EXPECT_EQ(d.Path, wxS("C:\\Show\\clip.avi"));
    EXPECT_EQ(d.SourceType, kSourceFile);

    CMemFile out;
    CArchive outAr(&out, CArchive::store);
    // The path is still set, but a colour source has no file to name. An empty string is stored
    // instead: the UTF-16 marker FF FE FF and a length of 0.
    d.SourceType = kSourceColor;
    d.SerializeSourcePath(outAr, nullptr, kLayerBackground);
    EXPECT_EQ(out.Data(), std::vector<uint8_t>({0xFF, 0xFE, 0xFF, 0x00}));
}

// --- XML form -----------------------------------------------------------------------

namespace {

// Describes the owning cue to the XML exchange, so a record can be tested without building a cue
// around it.
CMediaData::OwnerFacts MediaCue(int cueType)
{
    CMediaData::OwnerFacts facts;
    facts.CueType = cueType;
    facts.IsMediaItem = true;
    facts.HasItem = true;
    return facts;
}

// The check is an EXPECT because the ASSERT macros need a function that returns void. After a
// failed parse the caller still gets a document, and its own checks then fail too. Nodes are only
// handles into the document, so the caller must keep it while using them.
pugi::xml_document ParseXml(const char* text)
{
    pugi::xml_document doc;
    EXPECT_TRUE(ParseXmlDocument(doc, text, strlen(text)));
    return doc;
}

} // namespace

TEST(MediaDataXml, RoundTripAtVersion40)
{
    struct Case { const char* element; int kind; int type; };
    const Case cases[] = {
        {"Foreground", kLayerForeground, kSourceFile}, {"Background", kLayerBackground, kSourceFile},
        {"Background", kLayerBackground, kSourceDvd},  {"Foreground", kLayerForeground, kSourceCapture},
        {"Soundtrack", kLayerSoundtrack, kSourceFile}, {"Background", kLayerBackground, kSourceColor},
    };
    for (const Case& c : cases) {
        CMediaData original(c.kind);
        FillDistinct(original, c.type);
        // The XML has no element for the media type; loading works it out from the source. The
        // original's flags are derived in the same way first, or the comparison would fail on the
        // value from FillDistinct.
        original.RefreshMediaTypeFromPath(wxString());
        CMDAdvance advance{3, 7000, 12, 99};
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("Cue");
        original.ExchangeXmlFor(MediaCue(3), &advance, c.element, true, root, wxString(), 40, false);

        // Re-parse the text, as a file would be read.
        const std::string text = SerializeXmlDocument(doc);
        pugi::xml_document reread = ParseXml(text.c_str());
        CMediaData loaded(c.kind);
        CMDAdvance loadedAdvance{};
        loaded.ExchangeXmlFor(MediaCue(3), &loadedAdvance, c.element, false, reread.child("Cue"), wxString(), 40,
                              false);

        // Starts from all shared fields of the original and then resets those that the element
        // omits for this layer and source type. A change to what version 40 writes has to be
        // matched in the conditions below.
        CMediaData expected(c.kind);
        static_cast<_MediaData&>(expected) = original;
        const bool soundtrack = c.kind == kLayerSoundtrack;
        if (soundtrack) {
            static_cast<CMDTransition&>(expected) = CMDTransition();
            expected.LayoutType2 = CMediaData(c.kind).LayoutType2;
            expected.Layout = MediaSettingsRecord();
            static_cast<MDOrientation&>(expected) = MDOrientation();
            expected.SetBGColor = 0;
        } else {
            // Fades are the reverse of the transition: at this version only the soundtrack element
            // carries them.
            static_cast<MDFade&>(expected) = MDFade();
        }
        if (c.kind != kLayerBackground)
            expected.BackgroundColor = 0;
        if (c.kind == kLayerForeground)
            expected.SetBGColor = 0;
        if (c.type != kSourceCapture)
            expected.AudioInputDevice = wxString();
        // The disc fields need both a disc source and a visual layer; otherwise the defaults
        // return, which means 1 and not 0 for the title.
        if (c.type != kSourceDvd || soundtrack) {
            expected.DVDTitle = 1, expected.DVDChapter = 0, expected.AudioStream = 0, expected.Subtitles = 0;
            expected.InBookmark = expected.ThumbBookmark = wxString();
        }
        if (c.type != kSourceFile && c.type != kSourceDvd)
            expected.Duration = expected.sizeX = expected.sizeY = 0;
        EXPECT_EQ(loaded, expected) << c.element << " " << c.type << "\n" << text;
        // Only the foreground hands its advance settings to the caller. For the other layers the
        // zeroed structure passed in must stay untouched.
        EXPECT_EQ(loadedAdvance.Advance, c.kind == kLayerForeground ? 3 : 0) << c.element;
        if (c.kind == kLayerForeground) {
            EXPECT_EQ(loadedAdvance, advance);
        }
    }
}

TEST(MediaDataXml, CurrentElementsCarryOnlyTheirLayersFields)
{
    // Two untouched records are written under one root, so what is present or absent depends on
    // the layer and not on the values. A missing child gives an empty node, which tests as false.
    CMediaDataST st;
    CMediaDataFG fg;
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Cue");
    st.ExchangeXmlFor(MediaCue(3), nullptr, "Soundtrack", true, root, wxString(), 40, false);
    fg.ExchangeXmlFor(MediaCue(3), nullptr, "Foreground", true, root, wxString(), 40, false);
    const pugi::xml_node s = root.child("Soundtrack");
    for (const char* absent : {"BackgroundColor", "Layout", "LayoutType2", "RotateAngle", "TransNumber1", "Grain"})
        EXPECT_FALSE(s.child(absent)) << absent;
    for (const char* present : {"FadeIn", "NeedFadeOut", "Advance", "AdvanceTargetUnique", "Loop", "SoundAllow"})
        EXPECT_TRUE(s.child(present)) << present;
    const pugi::xml_node f = root.child("Foreground");
    for (const char* absent : {"BackgroundColor", "SetBGColor", "FadeIn", "DVDTitle"})
        EXPECT_FALSE(f.child(absent)) << absent;
    for (const char* present : {"Layout", "TransNumber1", "TransNumber", "LayoutType", "InheritType"})
        EXPECT_TRUE(f.child(present)) << present;
    EXPECT_STREQ(f.child("Loop").text().get(), "1");
}

TEST(MediaDataXml, ReadsAVersion30Slide)
{
    // An older file: every element present; the slide background says "no source".
    std::string xml = "<Cue><Background><SourceType>-1</SourceType><Advance>0</Advance>"
                      "<AdvanceTime>5000</AdvanceTime><PlayFrom>0</PlayFrom><PlayTo>1</PlayTo>"
                      "<PlayTimes>0</PlayTimes><SoundVolume>10</SoundVolume><BackgroundColor>255</BackgroundColor>"
                      "<LayoutType>3</LayoutType><Layout><HorzPos>1</HorzPos><VertPos>1</VertPos>"
                      "<Height>0</Height><Width>0</Width><X>0</X><Y>0</Y></Layout><RotateAngle>0</RotateAngle>"
                      "<FlipHorz>0</FlipHorz><FlipVert>0</FlipVert><ShearAngle>0</ShearAngle>"
                      "<EndsWithCue>0</EndsWithCue><FadeIn>1000</FadeIn><FadeOut>2000</FadeOut>"
                      "<NeedFadeIn>1</NeedFadeIn><NeedFadeOut>0</NeedFadeOut><Mute>0</Mute>"
                      "<TransNumber>18</TransNumber><SubTrans>1</SubTrans><Grain>5</Grain><StepDelay>4</StepDelay>"
                      "<SetBGColor>0</SetBGColor><Loop>1</Loop>";
    // The effect elements are all 0 except Hue, whose 30 shows that values in this group are
    // really read.
    for (const char* e : {"IsSolar", "Solar", "IsOil", "Oil", "IsPoster", "Poster", "IsMosaic", "Mosaic", "IsNoise",
                          "Noise", "Opacity", "Contrast", "Sharp", "Hue", "Sat", "Lum", "Invert", "Emboss", "BW",
                          "WinLottery"})
        xml += std::string("<") + e + ">" + (std::string(e) == "Hue" ? "30" : "0") + "</" + e + ">";
    xml += "<Path></Path><TemplateFlags>4</TemplateFlags><DVDTitle>1</DVDTitle><DVDChapter>0</DVDChapter>"
           "</Background></Cue>";
    pugi::xml_document doc = ParseXml(xml.c_str());
    CMediaDataBG d;
    // The stored source type of -1 must come out as inheriting from the cue, not as an empty
    // source.
    d.ExchangeXmlFor(MediaCue(0), nullptr, "Background", false, doc.child("Cue"), wxString(), 30, true);
    EXPECT_EQ(d.SourceType, kSourceInheritCue);
    // There is no TransNumber1 element in this text, so the number is converted from the legacy
    // TransNumber.
    EXPECT_EQ(d.TransNumber1, 19);   // legacy 18 is "expand"
    EXPECT_EQ(d.LayoutType2, 3);     // taken from "LayoutType"
    EXPECT_EQ(d.FadeOut, 2000);
    EXPECT_EQ(d.Hue, 30);
    EXPECT_EQ(d.BackgroundColor, 255);

    // The same element as a version 40 file misses required fades etc. only where the
    // version asks for them: an old file without "FadeIn" fails.
    pugi::xml_node fade = doc.child("Cue").child("Background").child("FadeIn");
    // With one required element gone, the same load at version 30 must throw instead of quietly
    // using the default fade. A fresh record is used so that nothing from the first load plays a
    // part.
    doc.child("Cue").child("Background").remove_child(fade);
    CMediaDataBG broken;
    EXPECT_THROW(broken.ExchangeXmlFor(MediaCue(0), nullptr, "Background", false, doc.child("Cue"), wxString(), 30,
                                       true),
                 CArchiveException);
}

TEST(MediaDataXml, Version40ConversionsOnLoad)
{
    // Fades, disc fields and effects are left out on purpose: version 40 does not demand them of a
    // foreground, while the version 30 test above fails for a single missing fade.
    const char* xml = "<Cue><Foreground><SourceType>0</SourceType><Advance>0</Advance><AdvanceTime>5000</AdvanceTime>"
                      "<PlayFrom>0</PlayFrom><PlayTo>1</PlayTo><PlayTimes>0</PlayTimes><SoundVolume>10</SoundVolume>"
                      "<LayoutType>1</LayoutType><Layout><KeepRatio>1</KeepRatio><HorzPos>1</HorzPos>"
                      "<VertPos>1</VertPos><Height>0</Height><Width>0</Width><X>0</X><Y>0</Y></Layout>"
                      "<RotateAngle>0</RotateAngle><FlipHorz>0</FlipHorz><FlipVert>0</FlipVert>"
                      "<ShearAngle>0</ShearAngle><EndsWithCue>0</EndsWithCue><Mute>0</Mute>"
                      "<TransNumber1>0</TransNumber1><TransNumber>5</TransNumber><SubTrans>0</SubTrans>"
                      "<Grain>1</Grain><StepDelay>0</StepDelay><Loop>1</Loop><Path>movie.swf</Path>"
                      "<TemplateFlags>0</TemplateFlags></Foreground></Cue>";
    pugi::xml_document doc = ParseXml(xml);
    CMediaDataFG d;
    d.ExchangeXmlFor(MediaCue(8), nullptr, "Foreground", false, doc.child("Cue"), wxS("/srv/show"), 40, false);
    EXPECT_EQ(d.MediaTypeFlags, kMediaFlash);
    EXPECT_EQ(d.LayoutType2, 2);   // a stored Flash kind 1 is kind 2 now
    // TransNumber1 is present but 0, so the legacy number is used. It stays 5, whereas 18 became
    // 19 above, so the conversion is not a fixed offset.
    EXPECT_EQ(d.TransNumber1, 5);
    // A bare file name is joined to the folder passed in. The next load passes the folder with a
    // closing slash, but its path has a folder of its own and is not joined.
    EXPECT_EQ(d.Path, wxS("/srv/show/movie.swf"));

    // A path with a folder part stays as it is; a legacy number past the table is kept.
    pugi::xml_node fg = doc.child("Cue").child("Foreground");
    fg.child("Path").text().set("D:\\Show\\clip.avi");
    fg.child("TransNumber").text().set("77");
    CMediaDataFG e;
    e.ExchangeXmlFor(MediaCue(3), nullptr, "Foreground", false, doc.child("Cue"), wxS("/srv/show/"), 40, false);
    EXPECT_EQ(e.Path, wxS("D:\\Show\\clip.avi"));
    EXPECT_EQ(e.TransNumber1, 77);
    // Saving it again keeps the number rather than failing on it.
    pugi::xml_document out;
    EXPECT_NO_THROW(e.ExchangeXmlFor(MediaCue(3), nullptr, "Foreground", true, out.append_child("Cue"), wxString(),
                                     40, false));
    EXPECT_STREQ(out.child("Cue").child("Foreground").child("TransNumber").text().get(), "77");
}

// A layer element that is missing altogether is no error, unlike a missing required field inside
// one: the record keeps what it had.
TEST(MediaDataXml, MissingElementReadsNothing)
{
    pugi::xml_document doc = ParseXml("<Cue/>");
    CMediaDataBG d;
    d.Path = wxS("kept");
    d.ExchangeXmlFor(MediaCue(2), nullptr, "Background", false, doc.child("Cue"), wxString(), 40, false);
    EXPECT_EQ(d.Path, wxS("kept"));
}

// --- Availability and free operations -------------------------------------------------

TEST(MediaData, UnavailableSourceIsReportedOnce)
{
    // Messages are recorded in a shared list instead of being shown. It is cleared first, since
    // the count below would otherwise include messages from earlier tests.
    MessageBoxTestMode::Enable(true);
    MessageBoxTestMode::Clear();
    CMediaDataFG d;
    d.SourceType = kSourceFile;
    d.Path = wxString::FromUTF8(testsupport::MakeTempDir("avail") + "/missing.png");
    // With false as the last argument the check is silent, so the list is still empty afterwards.
    // The single message expected further down therefore comes from IsSourceAvailable alone.
    EXPECT_FALSE(d.CheckSourceAvailable(nullptr, kLayerForeground, false));
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    EXPECT_FALSE(d.IsSourceAvailable(nullptr, 2, kLayerForeground));
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, wxS("File ") + d.Path + wxS(" cannot be loaded.\r\nFile not found."));

    // The missing path is still in the record, but a colour needs no file and counts as available.
    // A mixed source names nothing definite and does not.
    d.SourceType = kSourceColor;
    EXPECT_TRUE(d.CheckSourceAvailable(nullptr, kLayerForeground, true));
    d.SourceType = kSourceMixed;
    EXPECT_FALSE(d.CheckSourceAvailable(nullptr, kLayerForeground, true));
}

TEST(MediaData, BitmapFileImageHeader)
{
    // An 8-bit DIB: 40-byte header, 256 colours, 4 pixel bytes.
    std::vector<uint8_t> dib(40 + 1024 + 4, 0);
    // Only the header size and, at offset 14, the bit depth are set. The colour count stays 0,
    // which for 8 bits means a full table of 256 entries of 4 bytes, the 1024 bytes reserved
    // above.
    dib[0] = 40;
    dib[14] = 8;
    const std::vector<uint8_t> file = CreateBitmapFileImage(dib);
    ASSERT_EQ(file.size(), dib.size() + 14);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    // The file size is stored lowest byte first: 14 + 40 + 1024 + 4 = 1082. The pixel offset at
    // byte 10 leaves out the 4 pixel bytes and is 1078.
    EXPECT_EQ(file[2] | file[3] << 8 | file[4] << 16, int(dib.size() + 14));
    EXPECT_EQ(file[10] | file[11] << 8, 14 + 40 + 1024);
    EXPECT_TRUE(CreateBitmapFileImage({}).empty());
}

TEST(MediaData, BookmarkTempFile)
{
    wxString path;
    // An empty bookmark and one with a character that is not a hex digit are both refused.
    EXPECT_FALSE(WriteBookmarkToTempFile(wxString(), path));
    EXPECT_FALSE(WriteBookmarkToTempFile(wxS("0g"), path));
    // Each pair of hex digits becomes one byte, in either letter case. This is an ASSERT because
    // the lines below open and delete the file that the path names.
    ASSERT_TRUE(WriteBookmarkToTempFile(wxS("00ff7A"), path));
    EXPECT_TRUE(path.AfterLast('/').StartsWith(wxS("CVO")));
    std::ifstream in(path.utf8_string(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The length is given explicitly because the data starts with a zero byte, at which a plain C
    // string would already end.
    EXPECT_EQ(bytes, std::string("\x00\xff\x7a", 3));
    std::remove(path.utf8_str());
}
