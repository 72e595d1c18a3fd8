/*
 * Checks how a PowerPoint cue gets its slides, either from the thumbnail record saved for a
 * presentation or by a run of LibreOffice. The base fixture gives a test its own thumbnail and
 * media folders and can empty PATH, so that records and packages are all there is to work from.
 * Tests typically save a record, pass the file to SetContent and look at the slides, the shown
 * range and the message boxes. The derived fixture needs a real converter and skips its tests
 * without one. PATH, the connection and the messages are shared by the whole process, so setup and
 * teardown reset them.
 */
#include "model/MediaItem.h"

#include "media/ThumbnailCache.h"
#include "media/office/PowerPointCues.h"
#include "media/office/tests/OfficeFixtures.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace {

class PowerPointItem : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetThumbnailRootFolder(wxString::FromUTF8(testsupport::MakeTempDir("thumbs")) + "/V4/Thumbnails");
        media = testsupport::MakeTempDir("media");
        // Messages are collected instead of shown, so a test can count them and none waits for a
        // click.
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        // getenv gives null for an unset variable, and a std::string must not be made from null.
        savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    }
    void TearDown() override
    {
        // PATH comes back before the connection is reset, so the next search for the converter
        // sees the real one.
        setenv("PATH", savedPath.c_str(), 1);
        ResetPowerPointConnection();
        SetPowerPointMode(kPowerPointMode);
        MessageBoxTestMode::Clear();
    }

    // No converter: the mode becomes "none", as on a machine without LibreOffice.
    void HideOffice()
    {
        // An empty folder as the whole PATH means no program is found by name.
        setenv("PATH", testsupport::MakeTempDir("emptypath").c_str(), 1);
        // Drops the result of an earlier connection, which would otherwise still count after PATH
        // has changed.
        ResetPowerPointConnection();
        ASSERT_FALSE(ConnectPowerPoint());
    }

    // A presentation package by its first bytes (the slides come from the record).
    wxString Package(const std::string& name)
    {
        const wxString path = wxString::FromUTF8((fs::path(media) / name).string());
        // The first four bytes are the signature of a zip entry. What follows is no archive, so
        // counting slides in the package itself finds none.
        EXPECT_TRUE(WriteFileAtomically(path, std::string("PK\x03\x04", 4) + "package"));
        return path;
    }

    // The page count is taken from the texts, so these records agree with themselves. The words
    // hold one entry per slide, 0xFFFF for a hidden one, and may be left empty.
    void WriteRecord(const wxString& path, int version, const std::vector<wxString>& texts,
                     const std::vector<uint16_t>& words)
    {
        CPPThumbInfo2 info;
        info.m_nVersion = version;
        info.m_nPageCount = int32_t(texts.size());
        info.m_Texts = texts;
        info.m_Hidden = words;
        ASSERT_TRUE(SaveThumbnailInfo(info, path));
    }

    std::string media;
    std::string savedPath;
};

TEST_F(PowerPointItem, AVersionThreeRecordGivesSlidesWithoutLibreOffice)
{
    HideOffice();
    // The shown range leaves out hidden slides at either end: with 1 and 2 hidden it starts at 3,
    // and with 5 hidden as well it ends at 4. With all five hidden both ends stay at 5, so the
    // range is not empty or reversed.
    const struct {
        std::vector<uint16_t> words;
        int slideIn, slideOut;
    } cases[] = {
        {{0xFFFF, 0xFFFF, 0, 0, 0}, 3, 5},
        {{0xFFFF, 0xFFFF, 0, 0, 0xFFFF}, 3, 4},
        {{0, 0, 0, 0, 0}, 1, 5},
        {{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, 5, 5},   // the first shown slide never passes the last
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        // A new file name for each case, since a record belongs to its file and the next case
        // would otherwise find the last one's.
        const wxString path = Package("talk" + std::to_string(n++) + ".pptx");
        WriteRecord(path, 3, {"One", "Two", "Three\r\nlines", "Four", "Five"}, c.words);
        CPowerPointItem show;
        show.SetContent(path, kSourceFile);
        ASSERT_EQ(show.Slides.GetSize(), 5);
        EXPECT_EQ(show.SlideIn, c.slideIn);
        EXPECT_EQ(show.SlideOut, c.slideOut);
        EXPECT_EQ(show.Slides[2].Text, "Three\r\nlines");
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(show.Slides[i].SkipPage != 0, c.words[size_t(i)] == 0xFFFF) << i;
            EXPECT_EQ(show.Slides[i].TitleType, 0);
            EXPECT_EQ(show.Slides[i].Background.SourceType, kSourceInheritCue);
        }
        EXPECT_FALSE(show.CanFire());   // no converter: no show
    }
    // A version-3 record is enough by itself, so the missing converter is not reported.
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
}

// A record whose count is more than it holds texts for (16 bytes claiming a million
// slides) makes no slides: the cue builds only what a record really describes.
TEST_F(PowerPointItem, ARecordCountingMoreSlidesThanItHoldsMakesNone)
{
    HideOffice();
    // The columns are the record's version, the count it claims, the texts it holds and the slides
    // expected. A version-3 record that claims 3 slides with 2 texts gives none at all instead of
    // the first two. A negative count gives none as well.
    const struct {
        int version, count;
        size_t texts;
        int slides;
    } cases[] = {
        {3, 1000000, 0, 0},
        {3, 3, 2, 0},
        {3, 2, 2, 2},
        {1, 1000000, 0, 0},
        {1, -5, 0, 0},
        {1, 4, 0, 0},   // the package holds none
        {1, 2, 2, 0},   // an old record keeps no texts, and the package holds none
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        const wxString path = Package("counted" + std::to_string(n++) + ".pptx");
        // Filled in by hand because WriteRecord would take the count from the texts, and here the
        // two must disagree.
        CPPThumbInfo2 info;
        info.m_nVersion = c.version;
        info.m_nPageCount = c.count;
        info.m_Texts.assign(c.texts, wxString("Slide"));
        info.m_Hidden.assign(c.texts, 0);
        ASSERT_TRUE(SaveThumbnailInfo(info, path));
        CPowerPointItem show;
        show.SetContent(path, kSourceFile);
        EXPECT_EQ(show.Slides.GetSize(), c.slides);
    }
    // An old record without texts claiming more slides than its package holds, also under
    // the older kind's name: the package is known by its first bytes.
    const std::string ns = R"( xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main")";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string slide = "<p:sld" + ns + "><p:cSld><p:spTree/></p:cSld></p:sld>";
    const std::string two = (fs::path(media) / "two.pptx").string();
    // The smallest package with two slides: the root relationships lead to the presentation, its
    // list names the ids a and b, and its own relationships turn those into the two slide files.
    ASSERT_TRUE(officetest::WritePackage(
        two, {{"_rels/.rels", R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                              R"(<Relationship Id="r1" Type=")" + rel + R"(/officeDocument" Target="ppt/presentation.xml"/></Relationships>)"},
              {"ppt/presentation.xml", "<p:presentation" + ns + R"( xmlns:r=")" + rel +
                                           R"("><p:sldIdLst><p:sldId id="256" r:id="a"/><p:sldId id="257" r:id="b"/></p:sldIdLst></p:presentation>)"},
              {"ppt/_rels/presentation.xml.rels",
               R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
               R"(<Relationship Id="a" Type=")" + rel + R"(/slide" Target="slides/slide1.xml"/>)"
               R"(<Relationship Id="b" Type=")" + rel + R"(/slide" Target="slides/slide2.xml"/></Relationships>)"},
              {"ppt/slides/slide1.xml", slide},
              {"ppt/slides/slide2.xml", slide}}));
    const std::string renamed = (fs::path(media) / "two.ppt").string();
    // The same bytes under the other extension: going by the name alone, the file would not be
    // read as a package.
    fs::copy_file(two, renamed);
    for (const std::string& file : {two, renamed}) {
        SCOPED_TRACE(file);
        CPPThumbInfo2 info;
        info.m_nVersion = 1;
        // Claims 10000 slides where the package lists two; the cue gets two.
        info.m_nPageCount = 10000;
        ASSERT_TRUE(SaveThumbnailInfo(info, wxString::FromUTF8(file)));
        CPowerPointItem show;
        show.SetContent(wxString::FromUTF8(file), kSourceFile);
        EXPECT_EQ(show.Slides.GetSize(), 2);
    }
}

TEST_F(PowerPointItem, NoSourceOrAnotherKindLeavesNoSlides)
{
    HideOffice();
    const wxString path = Package("talk.pptx");
    WriteRecord(path, 3, {"One"}, {0});
    CPowerPointItem show;
    // The file has a valid record with one slide, so it is the source type of -1 that leaves the
    // cue empty.
    show.SetContent(path, -1);
    EXPECT_EQ(show.Slides.GetSize(), 0);
    const wxString picture = wxString::FromUTF8((fs::path(media) / "still.png").string());
    // The eight bytes are the PNG signature, so both name and content say picture.
    ASSERT_TRUE(WriteFileAtomically(picture, std::string("\x89PNG\r\n\x1a\n", 8)));
    show.SetContent(picture, kSourceFile);
    EXPECT_EQ(show.Slides.GetSize(), 0);
}

class PowerPointConversion : public PowerPointItem {
protected:
    void SetUp() override
    {
        // Comes first because it makes the media folder that the copy below goes into.
        PowerPointItem::SetUp();
        // Skipping in SetUp keeps the test body from running.
        if (FindOfficeProgram().empty())
            GTEST_SKIP() << "LibreOffice Impress (soffice with libreoffice-impress-nogui) is not installed";
        ResetPowerPointConnection();
        ASSERT_TRUE(ConnectPowerPoint());
        std::string error;
        const fs::path converted = officetest::ConvertedFixture("pptx", error);
        ASSERT_FALSE(converted.empty()) << error;
        path = wxString::FromUTF8((fs::path(media) / "five-slides.pptx").string());
        // A copy under the test's own folder has no record yet, so the first SetContent has to
        // convert it.
        fs::copy_file(converted, path.utf8_string());
    }
    wxString path;
};

TEST_F(PowerPointConversion, SetContentMakesTheSlidesAndTheShownRange)
{
    CPowerPointItem show;
    show.SetContent(path, kSourceFile);
    ASSERT_EQ(show.Slides.GetSize(), 5);
    // Made from the file the cue shows every slide; its hidden ones carry the skip flag.
    EXPECT_EQ(show.SlideIn, 1);
    EXPECT_EQ(show.SlideOut, 5);
    // Lines of a slide's text are joined by CR LF.
    EXPECT_EQ(show.Slides[2].Text, "Amazing grace\r\nhow sweet\r\nVerse one");
    EXPECT_EQ(show.Slides[4].Text, "The end");
    EXPECT_TRUE(show.Slides[0].SkipPage && show.Slides[1].SkipPage && !show.Slides[2].SkipPage);
    EXPECT_TRUE(show.CanFire());
    CPPThumbInfo2 info;
    // The first run saved a version-3 record, and the second cue below reads that one.
    ASSERT_TRUE(LoadThumbnailInfo(info, path));
    EXPECT_EQ(info.m_nVersion, 3);
    // From the record the first shown slide passes the hidden ones.
    CPowerPointItem again;
    again.SetContent(path, kSourceFile);
    ASSERT_EQ(again.Slides.GetSize(), 5);
    // The same file thus starts at 1 when just converted and at 3 when read from its record;
    // slides 1 and 2 are the hidden ones.
    EXPECT_EQ(again.SlideIn, 3);
    EXPECT_EQ(again.SlideOut, 5);
    EXPECT_EQ(again.Slides[2].Text, show.Slides[2].Text);
}

TEST_F(PowerPointConversion, AVersionTwoRecordIsMadeAgain)
{
    // The texts are made up, so finding "The end" below proves that the slides came from a new
    // conversion and not from this record.
    WriteRecord(path, 2, {"a", "b", "c", "d", "e"}, {});
    CPowerPointItem show;
    show.SetContent(path, kSourceFile);
    ASSERT_EQ(show.Slides.GetSize(), 5);
    EXPECT_EQ(show.Slides[4].Text, "The end");
    EXPECT_TRUE(show.Slides[0].SkipPage && show.Slides[1].SkipPage);
    EXPECT_EQ(show.SlideIn, 1);   // a version-2 record has no hidden slides
    EXPECT_EQ(show.SlideOut, 5);
    CPPThumbInfo2 info;
    ASSERT_TRUE(LoadThumbnailInfo(info, path));
    EXPECT_EQ(info.m_nVersion, 3);
    // Pictures are named by slide number from 1. The record was written without any, so this one
    // comes from the conversion.
    EXPECT_TRUE(ThumbnailFileExists(path, "5"));
}

// A file the converter cannot read: the message, and the cue keeps the slides its
// older record gave.
TEST_F(PowerPointConversion, AFailedRunKeepsTheSlidesOfTheRecord)
{
    const wxString broken = Package("broken.pptx");
    // Version 2 is what makes the cue try the converter; a current record would be used as it is
    // and the failure would not come up.
    WriteRecord(broken, 2, {"a", "b", "c"}, {});
    CPowerPointItem show;
    show.SetContent(broken, kSourceFile);
    ASSERT_EQ(show.Slides.GetSize(), 3);
    EXPECT_EQ(show.Slides[2].Text, "c");
    EXPECT_EQ(show.SlideOut, 3);
    EXPECT_EQ(show.Foreground.Path, broken);
    // One failed run gives one message.
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_TRUE(MessageBoxTestMode::Shown()[0].text.StartsWith("Failed to create thumbnails"));
    CPPThumbInfo2 info;
    ASSERT_TRUE(LoadThumbnailInfo(info, broken));
    EXPECT_EQ(info.m_nVersion, 2);   // not replaced
}

TEST_F(PowerPointConversion, UpdateSlideImagesMakesMissingPicturesOnly)
{
    CPowerPointItem show;
    // Sets the source directly instead of through SetContent, so making the pictures is left to
    // UpdateSlideImages, as for a cue read from a script.
    show.Foreground.SetSource(path, kSourceFile, &show, kLayerForeground);
    CPowerPointItem::UpdateSlideImages(show);
    EXPECT_TRUE(HasThumbnailInfo(path));
    EXPECT_TRUE(ThumbnailFileExists(path, "1"));
    // A cue that hides its thumbnails makes none.
    const wxString other = wxString::FromUTF8((fs::path(media) / "other.pptx").string());
    // The first file has its record by now, so the hiding cue needs a file that has none.
    fs::copy_file(path.utf8_string(), other.utf8_string());
    CPowerPointItem hidden;
    // Set before the update, which reads it to decide whether to make pictures.
    hidden.HideThumbnails = 1;
    hidden.Foreground.SetSource(other, kSourceFile, &hidden, kLayerForeground);
    CPowerPointItem::UpdateSlideImages(hidden);
    EXPECT_FALSE(HasThumbnailInfo(other));
}

} // namespace

// A script naming a file that is no presentation at all says so when it opens, as the
// cue did when it was made; nothing is recorded for it.
TEST_F(PowerPointConversion, ADocumentThatIsNoPresentationGetsTheMessage)
{
    const wxString garbage = wxString::FromUTF8((fs::path(media) / "garbage.pptx").string());
    fs::copy_file(fs::path(CANTIVO_TEST_DATA) / "garbage.pptx", garbage.utf8_string());
    CPowerPointItem show;
    show.Foreground.SetSource(garbage, kSourceFile, &show, kLayerForeground);
    // Cleared just before the update, so the count below covers that call alone.
    MessageBoxTestMode::Clear();
    CPowerPointItem::UpdateSlideImages(show);
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, wxS("Failed to create thumbnails"));
    EXPECT_FALSE(HasThumbnailInfo(garbage));
}
