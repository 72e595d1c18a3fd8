// Conversions of the media cue's XML element for files before version 40, and the
// stage settings record in its two stored forms.
#include "base/XmlExchange.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Two frames of one pixel each.
const unsigned char kAnimatedGif[] = {
    'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0,
    0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0,
    0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0,
    0x3B,
};

// Writes the cue into the caller's document and reads it back from the same node tree, so no XML
// text is produced or parsed. One context serves both directions, so a version below 40 exercises
// the old form when saving and its conversion when loading. The document belongs to the caller,
// who can look at the stored elements afterwards. The result is a separate object and may be null,
// which callers check before they cast it.
std::unique_ptr<CMainItem> SaveAndLoad(CMainItem& cue, int version, pugi::xml_document& doc)
{
    XmlExchangeContext ctx;
    ctx.version = version;
    pugi::xml_node root = doc.append_child("Script");
    cue.ExchangeXml("CueN0", true, root, ctx);
    return ReadItemXml("CueN0", root, ctx);
}

// The color matters only for the blank slides, which hold a stanza's background. Pages that
// inherit leave it at 0, so a color found on them later must have come from elsewhere.
CVerse StanzaSlide(int sub, uint8_t type, int32_t background, int32_t color = 0)
{
    CVerse slide(type);
    slide.Sub = sub;
    slide.Background.SourceType = background;
    slide.Background.BackgroundColor = color;
    return slide;
}

// A lyric cue in memory: stanza 1 of two pages, stanza 2 of one, each behind its blank slide.
void FillTwoStanzas(CLyricItem& cue)
{
    // The tests compare the slide count with exactly five, so nothing may be left in the list
    // beforehand.
    cue.Slides.RemoveAll();
    // Sub starts again at 1 with each stanza, and the blank slide takes that 1. The first page of
    // a stanza therefore has Sub 2.
    cue.Slides.Add(StanzaSlide(1, SlideBlank, kSourceColor, 0x111111));
    cue.Slides.Add(StanzaSlide(2, SlideVerse, kSourceInheritStanza));
    cue.Slides.Add(StanzaSlide(3, SlideVerse, kSourceInheritStanza));
    cue.Slides.Add(StanzaSlide(1, SlideBlank, kSourceColor, 0x222222));
    cue.Slides.Add(StanzaSlide(2, SlideChorus, kSourceInheritStanza));
}

// Fails while the cue holds the three slides of the old form.
class FailingLyric : public CLyricItem {
public:
    // Serves as a failure point inside the save. FillTwoStanzas gives five slides, two of them
    // blank; once those two are taken out for the old form, three remain and this call throws.
    // With five slides it answers as the base class does, so the save fails only while the list is
    // shortened.
    bool IsScriptControl() const override
    {
        if (Slides.GetSize() == 3)
            throw CArchiveException(CArchiveException::genericException);
        return CLyricItem::IsScriptControl();
    }
};

} // namespace

// The cue says only that it is a picture, so the file itself has to show that it moves. That is
// why a real file with two frames is written. Besides the cue type, the layout changes on loading,
// from 7 to 4.
TEST(MediaItemXml, AnimatedPictureOfAnOldScriptBecomesAVideo)
{
    const fs::path gif = fs::path(testsupport::MakeTempDir("gif")) / "wave.gif";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the cue is saved and loaded.
    std::ofstream(gif, std::ios::binary).write(reinterpret_cast<const char*>(kAnimatedGif), sizeof kAnimatedGif);
    CMediaItem cue(CueTypeImage);
    cue.Foreground.SourceType = kSourceFile;
    cue.Foreground.Path = wxString(gif.string());
    cue.Foreground.LayoutType2 = 7;
    pugi::xml_document doc;
    std::unique_ptr<CMainItem> back = SaveAndLoad(cue, 30, doc);
    ASSERT_NE(back, nullptr);
    auto& media = static_cast<CMediaItem&>(*back);
    EXPECT_EQ(media.GetCueType(), CueTypeVideo);
    EXPECT_EQ(media.Foreground.LayoutType2, 4);
}

// Follows five slides through the old form and back: 1, 2, 3, 1, 2 by Sub becomes three stored
// pages, and loading puts a blank slide in front of each stanza again.
TEST(MediaItemXml, BlankStanzaSlidesLeaveAndComeBack)
{
    CLyricItem cue;
    FillTwoStanzas(cue);
    pugi::xml_document doc;
    std::unique_ptr<CMainItem> back = SaveAndLoad(cue, 30, doc);
    // The file holds three slides; the cue keeps its five.
    EXPECT_EQ(doc.child("Script").child("CueN0").child("PlayOrder").child("ArraySize").text().as_int(), 3);
    // Saving shortens the list for the file, so the live cue must have its blank slides back when
    // the call returns.
    EXPECT_EQ(cue.Slides.GetSize(), 5);
    ASSERT_NE(back, nullptr);
    auto& loaded = static_cast<CLyricItem&>(*back);
    // Stops the test on a wrong count, because the loop below indexes slides 0 to 4.
    ASSERT_EQ(loaded.Slides.GetSize(), 5);
    const int subs[] = {1, 2, 3, 1, 2};
    const uint8_t types[] = {SlideBlank, SlideVerse, SlideVerse, SlideBlank, SlideChorus};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(loaded.Slides[i].Sub, subs[i]) << i;
        EXPECT_EQ(loaded.Slides[i].SlideType, types[i]) << i;
    }
    // The blank slides carry the stanza backgrounds; the pages inherit them.
    EXPECT_EQ(loaded.Slides[0].Background.SourceType, kSourceColor);
    EXPECT_EQ(loaded.Slides[0].Background.BackgroundColor, 0x111111);
    EXPECT_EQ(loaded.Slides[3].Background.BackgroundColor, 0x222222);
    // These are the indexes of the pages; 0 and 3 are the blank slides.
    for (int i : {1, 2, 4})
        EXPECT_EQ(loaded.Slides[i].Background.SourceType, kSourceInheritStanza) << i;
    // The pages were built with color 0, so 0x111111 shows that the lookup went on to the blank
    // slide of the first stanza.
    EXPECT_EQ(loaded.GetVerseBackground(2).BackgroundColor, 0x111111);
}

// The exception must leave ExchangeXml, but not before the slide list is whole again. Otherwise a
// failed save would cost the user the stanza backgrounds in the open cue.
TEST(MediaItemXml, FailedOldSaveGivesTheSlidesBack)
{
    FailingLyric cue;
    FillTwoStanzas(cue);
    pugi::xml_document doc;
    XmlExchangeContext ctx;
    ctx.version = 30;
    EXPECT_THROW(cue.ExchangeXml("CueN0", true, doc.append_child("Script"), ctx), CArchiveException);
    ASSERT_EQ(cue.Slides.GetSize(), 5);
    // Checks places as well as the count: the blank slide leads again, and index 2 is the second
    // page of the first stanza, not a slide that moved up.
    EXPECT_EQ(cue.Slides[0].SlideType, SlideBlank);
    EXPECT_EQ(cue.Slides[2].Sub, 3);
}

// Disc and capture backgrounds saved with transition 0 come back with the 6 of the cue's
// foreground. The rule is checked both for the cue's own background and for that of a slide.
TEST(MediaItemXml, TimedBackgroundsTakeTheCueTransition)
{
    CMediaItem cue(CueTypeText);
    cue.Foreground.TransNumber1 = 6;
    cue.Background.SourceType = kSourceDvd;
    cue.Background.Path = "/discs/choir";
    cue.Background.TransNumber1 = 0;
    CVerse slide(SlideText);
    slide.Background.SourceType = kSourceCapture;
    slide.Background.Path = "camera";
    slide.Background.TransNumber1 = 0;
    cue.Slides.Add(slide);
    pugi::xml_document doc;
    std::unique_ptr<CMainItem> back = SaveAndLoad(cue, 30, doc);
    ASSERT_NE(back, nullptr);
    auto& loaded = static_cast<CMediaItem&>(*back);
    EXPECT_EQ(loaded.Background.TransNumber1, 6);
    ASSERT_EQ(loaded.Slides.GetSize(), 1);
    EXPECT_EQ(loaded.Slides[0].Background.TransNumber1, 6);
    EXPECT_EQ(loaded.Slides[0].SlideType, SlideText);
}

// An end of 9 lies beyond the pages, and loading brings the range to the slides present: 1 to 4
// for four pages, and 1 to 1 for a single one.
TEST(MediaItemXml, PresentationSlideRangeOfOldScripts)
{
    for (int pages : {4, 1}) {
        CPowerPointItem show;
        for (int i = 0; i < pages; ++i)
            show.Slides.Add(CVerse(SlideText));
        show.SlideOut = 9;
        pugi::xml_document doc;
        std::unique_ptr<CMainItem> back = SaveAndLoad(show, 30, doc);
        ASSERT_NE(back, nullptr);
        auto& loaded = static_cast<CPresentationItem&>(*back);
        EXPECT_EQ(loaded.SlideIn, 1);
        EXPECT_EQ(loaded.SlideOut, pages);
    }
}

// ---------------------------------------------------------------------------
// Stage settings

namespace {

// Nothing is flushed or closed between Store and Data, so the bytes must be in the file as soon as
// Store returns.
std::vector<uint8_t> StoreStage(const CStageTextData& data, int version)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    data.Store(ar, version);
    return file.Data();
}

} // namespace

TEST(StageTextData, BinaryForm)
{
    // Three 32-bit numbers, low byte first, hold header 1, footer 3 and body 0. The text follows
    // with its Unicode mark and length, then the font size: 0x80, 2 is 0x0280, or 640.
    const std::vector<uint8_t> slideDefault = {1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFE, 0xFF, 0,
                                               0x80, 2, 0, 0};
    EXPECT_EQ(StoreStage(CStageTextData(), 40), slideDefault);
    // The record belongs to version 40 and later; an older file gets no bytes at all, not even a
    // placeholder.
    EXPECT_TRUE(StoreStage(CStageTextData(), 39).empty());

    CStageTextData longText;
    // 300 characters do not fit a one-byte length. The length byte becomes 0xFF and a 16-bit
    // length follows: 300 is 0x012C, stored as 0x2C, 0x01.
    longText.StageText = wxString('x', 300);
    const std::vector<uint8_t> bytes = StoreStage(longText, 40);
    // Guards the iterators below, which reach 18 bytes into the vector.
    ASSERT_GE(bytes.size(), 18u);
    const std::vector<uint8_t> head(bytes.begin() + 12, bytes.begin() + 18);
    EXPECT_EQ(head, (std::vector<uint8_t>{0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}));
    // Three numbers, the mark with its long length, 300 characters of two bytes each, and the font
    // size make 622 bytes.
    EXPECT_EQ(bytes.size(), 12u + 6u + 600u + 4u);

    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    // Starts with values that differ from the stored ones, so equality after loading proves that
    // the fields were read.
    CStageTextData back(0, 0, 1, 0);
    back.Load(ar, 40);
    EXPECT_EQ(back, longText);
    CMemFile none(bytes.data(), bytes.size());
    CArchive noneAr(&none, CArchive::load);
    CStageTextData old;
    old.Load(noneAr, 39);
    EXPECT_EQ(old, CStageTextData(1, 3, 0, 640));
    // Loading for version 39 must not consume bytes, since in an old file they would belong to
    // whatever comes next.
    EXPECT_EQ(none.GetPosition(), 0u);
}

// Covers the order of the stored elements and two kinds of absence, which behave differently: a
// missing field and a missing record.
TEST(StageTextData, XmlForm)
{
    pugi::xml_document doc;
    pugi::xml_node parent = doc.append_child("Slide");
    CStageTextData().ExchangeXml("StageData", true, parent, 40);
    const char* names[] = {"Header", "Footer", "Body", "StageText", "HFFontSize"};
    const char* values[] = {"1", "3", "0", "", "640"};
    int i = 0;
    for (pugi::xml_node child : parent.child("StageData").children()) {
        // An extra element would otherwise run past the two arrays. The count after the loop
        // catches a missing one.
        ASSERT_LT(i, 5);
        EXPECT_STREQ(child.name(), names[i]);
        EXPECT_STREQ(child.text().as_string(), values[i]);
        ++i;
    }
    EXPECT_EQ(i, 5);

    // With the record present, an absent number reads as 0, not as its default: the footer goes
    // from 3 to 0 and the font size from 640 to 0. An absent text leaves the member as it was.
    pugi::xml_document partial;
    ASSERT_TRUE(partial.load_string("<Slide><StageData><Header>0</Header><Body>1</Body></StageData></Slide>"));
    CStageTextData read;
    read.StageText = "kept";
    EXPECT_NO_THROW(read.ExchangeXml("StageData", false, partial.child("Slide"), 40));
    EXPECT_EQ(read.Header, 0);
    EXPECT_EQ(read.Footer, 0);
    EXPECT_EQ(read.Body, 1);
    EXPECT_EQ(read.HFFontSize, 0);
    EXPECT_EQ(read.StageText, "kept");

    // Without the whole element nothing is touched, so the defaults survive.
    CStageTextData missing;
    missing.ExchangeXml("StageData", false, doc.append_child("Other"), 40);
    EXPECT_EQ(missing, CStageTextData());
}

// Footer and body defaults depend on the cue type, while header 1 and font size 640 are common to
// the types tested here.
TEST(StageTextData, CueDefaultsByType)
{
    struct Case {
        int cueType, footer, body;
    } cases[] = {{CueTypeImage, 1, 1}, {CueTypeVideo, 1, 1}, {CueTypeLyric, 3, 0}, {CueTypeBible, 3, 0},
                 {CueTypeText, 1, 0}};
    for (const Case& c : cases) {
        std::unique_ptr<CMainItem> item = CreateItemByCueType(c.cueType, false);
        auto* cue = dynamic_cast<CMediaItem*>(item.get());
        ASSERT_NE(cue, nullptr) << c.cueType;
        EXPECT_EQ(cue->StageData.Header, 1);
        EXPECT_EQ(cue->StageData.Footer, c.footer) << c.cueType;
        EXPECT_EQ(cue->StageData.Body, c.body) << c.cueType;
        EXPECT_EQ(cue->StageData.HFFontSize, 640);
    }
    EXPECT_EQ(CVerse().StageData, CStageTextData(1, 3, 0, 640));

    // An element without stage settings keeps the defaults of the cue type.
    CMediaItem picture(CueTypeImage);
    // Differs from the picture defaults in all four numbers, so a value carried over from the
    // saved cue would show in the last comparison.
    picture.StageData = CStageTextData(0, 2, 0, 100);
    pugi::xml_document doc;
    XmlExchangeContext ctx;
    pugi::xml_node root = doc.append_child("Script");
    picture.ExchangeXml("CueN0", true, root, ctx);
    pugi::xml_node element = root.child("CueN0");
    // The settings are cut from the tree between saving and loading, which leaves an otherwise
    // complete cue element.
    element.remove_child("StageTextData");
    std::unique_ptr<CMainItem> back = ReadItemXml("CueN0", root, ctx);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(static_cast<CMediaItem&>(*back).StageData, CStageTextData(1, 1, 1, 640));
}
