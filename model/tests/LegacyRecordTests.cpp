// Media cue records of the oldest script files (versions 11, 20 and 25), written byte
// by byte by data/records/make_legacy.py from the record layout, not by this program:
// each is read into its cue, checked against the generator's values, stored back and
// read again.
#include "media/TransitionTable.h"
#include "model/ItemFactory.h"
#include "model/KeyItem.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "model/TextItem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Reads a whole file from the records folder. The stream iterators take raw characters, so no byte
// is skipped as white space. A file that can't be opened gives a test failure and an empty vector,
// and the caller still goes on with that vector.
std::vector<uint8_t> FixtureBytes(const std::string& name)
{
    const auto path = std::filesystem::path(CANTIVO_TEST_DATA) / "records" / name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot open " << path;
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads one cue from the bytes as a record of the given version, and hands its ownership to the
// caller. The result is null when the record holds something other than a media cue. An exception
// from ReadItem passes through to the test.
std::unique_ptr<CMediaItem> ReadRecord(const std::vector<uint8_t>& bytes, int version)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    std::unique_ptr<CMainItem> item = ReadItem(ar, version);
    // A reader that skips a field at the end of the layout would still give a plausible cue; the
    // count of unread bytes shows it.
    EXPECT_EQ(file.Remaining(), 0u) << "bytes left after the record";
    auto* media = dynamic_cast<CMediaItem*>(item.get());
    if (!media)
        return nullptr;
    // Both pointers name the same object, so the first has to let go before the second takes over,
    // or the cue would be deleted twice. Releasing after the null check leaves an item of another
    // kind to be deleted by its first owner.
    item.release();
    return std::unique_ptr<CMediaItem>(media);
}

// The way back from ReadRecord: the cue written in the layout of the given version, as bytes that
// can be compared with a fixture or read again.
std::vector<uint8_t> StoreRecord(const CMediaItem& item, int version)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    item.Store(ar, version);
    return file.Data();
}

// One row serves all three versions of a cue kind, so its values must come out the same whether
// the record is of version 11, 20 or 25. What differs between versions, the transition, is worked
// out in the test instead.
struct Expected {
    const char* name;
    int cueType;
    const char* title;
    int32_t advance, advanceTime, skip, unique;
    const char* path;          // the foreground's, the soundtrack's for a sound cue
    int32_t playTimes, volume, mute;
    // Not checked for a sound cue, whose row holds -1 here.
    int32_t layoutKind;        // after conversion, of the foreground (image, video) or background
    int32_t color;
    // False for the image row alone: its stored bytes are not compared with the fixture, but they
    // must still read back as the same cue.
    bool storesBackByteForByte;
};

// The values of make_legacy.py, after the conversions of loading.
const Expected kCues[] = {
    {"image-cue", CueTypeImage, "Sunrise", 3, 8000, 0, 102, "/media/sunrise.jpg", 1, 5, 0, 7, 0x00FFFFFE, false},
    {"video-cue", CueTypeVideo, "Choir", 3, 12000, 0, 103, "/media/choir.mpg", 0, 7, 1, 4, 0x00302010, true},
    {"sound-cue", CueTypeSound, "Prelude", 1, 4000, 1, 104, "/media/prelude.mp3", 3, 9, 1, -1, 0, true},
    {"flash-cue", CueTypeAnimation, "Intro movie", 1, 8000, 0, 108, "/media/intro.swf", 0, 10, 0, 2, 0x00302010, true},
    {"powerpoint-cue", CueTypePowerPoint, "Talk", 1, 8000, 0, 109, "/media/talk.ppt", 1, 10, 0, 1, 0x00302010, true},
    {"web-cue", CueTypeWeb, "Notices", 1, 8000, 1, 113, "/media/notices.htm", 1, 10, 0, 1, 0x00302010, true},
    {"pdf-cue", CueTypePDF, "Order of service", 1, 8000, 0, 117, "/media/order.pdf", 1, 10, 0, 1, 0x00302010, true},
    {"text-cue", CueTypeText, "Welcome", 1, 8000, 0, 100, "", 1, 10, 0, 5, 0x00402011, true},
    {"key-cue", CueTypeKey, "Clock", 1, 8000, 0, 115, "", 1, 10, 0, 1, 0x00402011, true},
};

// Tells for which kinds the test checks the step delay and transition of the foreground. Video,
// sound, animation and PowerPoint cues are left out.
bool HasTransitionPart(int cueType)
{
    return cueType == CueTypeImage || cueType == CueTypeWeb || cueType == CueTypePDF || cueType == CueTypeText ||
           cueType == CueTypeKey;
}

} // namespace

// Nine kinds at three versions make 27 records. Each goes through four stages: read, compare with
// its row, store at the same version, read again. The assertions that stop the test stop it for
// the remaining records too, while the expectations let it run on.
TEST(LegacyRecords, EveryCueKindAtVersions11To25)
{
    const CEffectArray& table = GetPictureTransitionTable();
    for (const Expected& e : kCues) {
        for (int version : {11, 20, 25}) {
            SCOPED_TRACE(std::string(e.name) + " v" + std::to_string(version));
            // The name is built from row and version, such as image-cue.v11.rec.
            const std::vector<uint8_t> bytes = FixtureBytes(std::string(e.name) + ".v" + std::to_string(version) + ".rec");
            std::unique_ptr<CMediaItem> cue = ReadRecord(bytes, version);
            ASSERT_NE(cue, nullptr);
            EXPECT_EQ(cue->GetCueType(), e.cueType);
            EXPECT_EQ(cue->Title, e.title);
            EXPECT_EQ(cue->Advance, e.advance);
            EXPECT_EQ(cue->AdvanceTime, e.advanceTime);
            EXPECT_EQ(cue->Skip, e.skip);
            EXPECT_EQ(cue->UniqueNumber, e.unique);
            // A sound cue keeps its medium in the soundtrack, the other kinds in the foreground.
            // Casting both sides to the same base type makes the result a reference to the cue's
            // own part, so the checks below serve every kind.
            const CMediaData& own = e.cueType == CueTypeSound ? static_cast<const CMediaData&>(cue->Soundtrack)
                                                              : static_cast<const CMediaData&>(cue->Foreground);
            // The text and key rows have an empty path, and for them the source is not checked.
            if (e.path[0]) {
                EXPECT_EQ(own.SourceType, kSourceFile);
                EXPECT_EQ(own.Path, e.path);
            }
            EXPECT_EQ(own.PlayTimes, e.playTimes);
            EXPECT_EQ(own.SoundVolume, e.volume);
            EXPECT_EQ(own.Mute, e.mute);
            if (e.cueType == CueTypeSound) {
                EXPECT_EQ(cue->GetNotesText(), "soft");
                EXPECT_EQ(cue->Soundtrack.EndsWithCue, 0);
            } else {
                EXPECT_EQ(cue->GetNotesText(), "note one\r\nnote two");
                // The layout column is read from the foreground for image and video cues and from
                // the background for the rest, while the colour comes from the background in
                // either case.
                const bool ownLayout = e.cueType == CueTypeImage || e.cueType == CueTypeVideo;
                EXPECT_EQ(ownLayout ? cue->Foreground.LayoutType2 : cue->Background.LayoutType2, e.layoutKind);
                EXPECT_EQ(cue->Background.BackgroundColor, e.color);
            }
            if (HasTransitionPart(e.cueType)) {
                EXPECT_EQ(cue->Foreground.StepDelay, 30);
                // At version 11 the expected group and variant both come from mapping the single
                // number 3. At 20 and 25 the group comes from looking up the old number 5 and the
                // variant is 2 as it stands.
                if (version == 11) {
                    int group = 0, variant = 0;
                    MapLegacyTransitionNumber(3, table, group, variant);
                    // Stops here when the mapping gives no variant, since the two comparisons
                    // after it would then prove nothing.
                    ASSERT_GE(variant, 0);
                    EXPECT_EQ(cue->Foreground.TransNumber1, group);
                    EXPECT_EQ(cue->Foreground.SubTrans, variant);
                } else {
                    EXPECT_EQ(cue->Foreground.TransNumber1, table.GetIndexFromLegacy(5));
                    EXPECT_EQ(cue->Foreground.SubTrans, 2);
                }
            }

            const std::vector<uint8_t> stored = StoreRecord(*cue, version);
            if (e.storesBackByteForByte) {
                EXPECT_EQ(stored, bytes);
            }
            std::unique_ptr<CMediaItem> again = ReadRecord(stored, version);
            ASSERT_NE(again, nullptr);
            // The two times are made equal first, so that a difference in them can't decide the
            // comparison of the cues.
            again->ModificationTime = cue->ModificationTime;
            again->CreateTime = cue->CreateTime;
            EXPECT_TRUE(SameMediaCue(*cue, *again));
        }
    }
}

// Reads one record per kind, at a version picked for it, for details that mostly have no column in
// the table above.
TEST(LegacyRecords, KindSpecificParts)
{
    // Image: the sound cue of an older writer (one value before it) is its soundtrack.
    std::unique_ptr<CMediaItem> image = ReadRecord(FixtureBytes("image-cue.v25.rec"), 25);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Soundtrack.SourceType, kSourceFile);
    EXPECT_EQ(image->Soundtrack.Path, "/media/organ.mp3");
    // Volume 8 and two plays differ from the 5 and 1 of the image's own foreground, so a mix-up of
    // the two parts would show.
    EXPECT_EQ(image->Soundtrack.SoundVolume, 8);
    EXPECT_EQ(image->Soundtrack.PlayTimes, 2);
    EXPECT_EQ(image->Soundtrack.EndsWithCue, 1);
    EXPECT_EQ(image->Foreground.Layout.HorzPos, 2);
    EXPECT_EQ(image->Foreground.Layout.Width, 6400);
    EXPECT_EQ(image->Foreground.Layout.Y, 200);
    EXPECT_EQ(image->Foreground.Grain, 4);

    std::unique_ptr<CMediaItem> video = ReadRecord(FixtureBytes("video-cue.v20.rec"), 20);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->Soundtrack.Path, "/media/hum.mp3");
    EXPECT_EQ(video->Soundtrack.SoundVolume, 6);
    EXPECT_EQ(video->Background.SourceType, kSourceColor);   // none becomes a colour

    std::unique_ptr<CMediaItem> flash = ReadRecord(FixtureBytes("flash-cue.v25.rec"), 25);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->Foreground.SetBGColor, 1);
    EXPECT_EQ(flash->Foreground.PlayTimes, 0);

    std::unique_ptr<CMediaItem> show = ReadRecord(FixtureBytes("powerpoint-cue.v11.rec"), 11);
    ASSERT_NE(show, nullptr);
    // The cue type alone would not prove this: the reader must have created the derived class.
    EXPECT_NE(dynamic_cast<CPowerPointItem*>(show.get()), nullptr);
    EXPECT_EQ(show->AutoExpand, 0);
    EXPECT_EQ(show->AutoCollapse, 1);
    EXPECT_EQ(show->NotShowOneSubcue, 1);
    EXPECT_EQ(show->Title, "Talk");   // a name of its own survives the content assignment

    std::unique_ptr<CMediaItem> text = ReadRecord(FixtureBytes("text-cue.v20.rec"), 20);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->Slides.GetSize(), 2);
    EXPECT_EQ(text->Slides[1].Text, "Please be seated");

    std::unique_ptr<CMediaItem> key = ReadRecord(FixtureBytes("key-cue.v25.rec"), 25);
    ASSERT_NE(key, nullptr);
    // The clock fields belong to the derived class, so the pointer to the base is cast before they
    // can be checked.
    auto* keyItem = dynamic_cast<CKeyItem*>(key.get());
    ASSERT_NE(keyItem, nullptr);
    EXPECT_EQ(keyItem->ClockType, 2);
    EXPECT_EQ(keyItem->StopAt, 2000u);
}

// Starts from a cue built in memory rather than a fixture, and shows values that change on their
// way through the old form.
TEST(LegacyRecords, WritingTheOldForm)
{
    CMediaItem cue(CueTypeWeb);
    cue.Advance = 3;
    cue.Foreground.SoundVolume = 5;
    cue.Background.SourceType = kSourceColor;
    cue.Background.BackgroundColor = 0x00FFFFFF;
    const std::vector<uint8_t> bytes = StoreRecord(cue, 25);
    std::unique_ptr<CMediaItem> back = ReadRecord(bytes, 25);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Advance, 3);
    EXPECT_EQ(back->Foreground.SoundVolume, 5);
    // White went in as 0x00FFFFFF and comes back one lower, the same value the image row of the
    // table expects.
    EXPECT_EQ(back->Background.BackgroundColor, 0x00FFFFFE);
    // Advance 3 goes to the file as 2: right after the head and the empty path.
    const size_t at = 4 + 4 + 4;   // cue type, empty title, empty path
    // The offset is 12, and the size is checked before the byte there is read. The 2 found in the
    // file and the 3 read back above show that storing and loading convert in opposite directions.
    ASSERT_GT(bytes.size(), at + 4);
    EXPECT_EQ(bytes[at], 2);
}

TEST(LegacyRecords, GroupNumberPastTheTableLoadsAsDissolve)
{
    std::unique_ptr<CMediaItem> cue = ReadRecord(FixtureBytes("web-cue-far-transition.v25.rec"), 25);
    ASSERT_NE(cue, nullptr);
    EXPECT_EQ(cue->Foreground.TransNumber1, 1);
    EXPECT_EQ(cue->Foreground.StepDelay, 30);   // the load went on
}

// Damage must end in the archive's exception, not in a half-filled cue. Two records carry a bad
// flag at full length; four good ones are cut short.
TEST(LegacyRecords, DamagedRecordsRaiseTheArchiveException)
{
    for (const char* name : {"web-cue-loop-flag.v25.bad.rec", "web-cue-sound-flag.v25.bad.rec"}) {
        const std::vector<uint8_t> bytes = FixtureBytes(name);
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        EXPECT_THROW(ReadItem(ar, 25), CArchiveException) << name;
    }
    const std::pair<const char*, int> truncated[] = {
        {"image-cue.v25.rec", 25}, {"video-cue.v11.rec", 11}, {"text-cue.v20.rec", 20}, {"key-cue.v25.rec", 25}};
    for (const auto& [name, version] : truncated) {
        const std::vector<uint8_t> bytes = FixtureBytes(name);
        // The cuts run from just behind the cue type to one byte before the end, so that even the
        // loss of the last byte has to be noticed.
        for (size_t cut : {size_t(6), bytes.size() / 3, bytes.size() / 2, bytes.size() - 1}) {
            CMemFile file(bytes.data(), cut);
            CArchive ar(&file, CArchive::load);
            EXPECT_THROW(ReadItem(ar, version), CArchiveException) << name << " cut at " << cut;
        }
    }
}

// Reads the cues inside a whole script file, where one record read too long or too short would
// upset those after it. The types follow the order of the table above, without the key cue.
TEST(LegacyRecords, OldScriptWithMediaCuesOpens)
{
    CScriptDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(CANTIVO_TEST_DATA "/records/media-cues.v25.box"));
    EXPECT_EQ(doc.Version, 25);
    ASSERT_EQ(doc.Cues.GetSize(), 8);
    const int types[] = {CueTypeImage, CueTypeVideo, CueTypeSound, CueTypeAnimation, CueTypePowerPoint,
                         CueTypeWeb, CueTypePDF, CueTypeText};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(doc.CueAt(i)->GetCueType(), types[i]) << i;
    EXPECT_EQ(doc.CueAt(5)->Title, "Notices");
}


