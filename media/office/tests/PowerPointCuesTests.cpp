/*
 * Checks the path from a presentation file to slide records, texts and pictures, in three layers.
 * Small packages written from XML text go through the pptx reader and the text rules without any
 * converter. Hand-built record bytes then go through the thumbnail record loader, with message
 * boxes captured so that tests can count them. The last layer runs the real converter on copies of
 * one five-slide fixture and compares texts, skip flags, record and pictures with the tables
 * kTexts and kFills; those tests are skipped where no office program is found. Several settings
 * are shared by the whole process, so the fixtures set or clear them around each test.
 */
#include "media/office/PowerPointCues.h"

#include "media/PdfCues.h"
#include "media/ThumbnailCache.h"
#include "media/office/PptxReader.h"
#include "media/office/tests/OfficeFixtures.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/OfficeConverter.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace fs = std::filesystem;

namespace {

// Takes the path's bytes as UTF-8, so a name with other than ASCII characters does not depend on
// the current locale.
wxString U(const fs::path& path)
{
    return wxString::FromUTF8(path.string());
}

// ---------------------------------------------------------------- hand-made packages

const char* const kRels = R"(<?xml version="1.0"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
 <Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="ppt/presentation.xml"/>
</Relationships>)";

// The list names rId7 before rId2, against both the numeric order of the ids and the order of the
// slide file names, so a reader that sorts or scans the folder gives the wrong first slide.
const char* const kPresentation = R"(<?xml version="1.0"?>
<p:presentation xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"
 xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" firstSlideNum="3">
 <p:sldIdLst><p:sldId id="256" r:id="rId7"/><p:sldId id="257" r:id="rId2"/></p:sldIdLst>
</p:presentation>)";

// Completes the crossed order: rId7 leads to slide2.xml and rId2 to slide1.xml. The show therefore
// starts with kSlideTwo and ends with kSlideOne.
const char* const kPresentationRels = R"(<?xml version="1.0"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
 <Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide" Target="slides/slide1.xml"/>
 <Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide" Target="slides/slide2.xml"/>
 <Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/presProps" Target="presProps.xml"/>
</Relationships>)";

// The loop setting lives in a part of its own, so a test can drop that part and see the default.
const char* const kPresProps = R"(<?xml version="1.0"?>
<p:presentationPr xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"><p:showPr loop="1"/></p:presentationPr>)";

// Shown first: hidden, two paragraphs and a line break, a field, a shape inside a group
// (not a shape of the slide), a shape without text.
const char* const kSlideTwo = R"(<?xml version="1.0"?>
<p:sld xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"
 xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" show="0"><p:cSld><p:spTree>
 <p:sp><p:txBody><a:bodyPr/><a:p><a:r><a:t>Amazing</a:t></a:r><a:br/><a:r><a:t>grace</a:t></a:r></a:p><a:p><a:r><a:t>how sweet</a:t></a:r></a:p></p:txBody></p:sp>
 <p:grpSp><p:sp><p:txBody><a:p><a:r><a:t>grouped</a:t></a:r></a:p></p:txBody></p:sp></p:grpSp>
 <p:sp><p:spPr/></p:sp>
 <p:sp><p:txBody><a:p><a:fld type="slidenum"><a:t>4</a:t></a:fld></a:p></p:txBody></p:sp>
</p:spTree></p:cSld></p:sld>)";

// Shown second. It says show="1" outright, where kSlideTwo says "0", and carries its tab as a
// character reference, which the XML parser must turn into a real tab.
const char* const kSlideOne = R"(<?xml version="1.0"?>
<p:sld xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"
 xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" show="1"><p:cSld><p:spTree>
 <p:sp><p:txBody><a:p><a:r><a:t>Verse&#9;one</a:t></a:r></a:p></p:txBody></p:sp>
</p:spTree></p:cSld></p:sld>)";

// Each call builds a new map, so a test may erase or replace parts without touching the next
// test's package. The part names must agree with the targets in kRels and kPresentationRels.
std::map<std::string, std::string> HandMadeParts()
{
    return {{"_rels/.rels", kRels},
            {"ppt/presentation.xml", kPresentation},
            {"ppt/_rels/presentation.xml.rels", kPresentationRels},
            {"ppt/presProps.xml", kPresProps},
            {"ppt/slides/slide1.xml", kSlideOne},
            {"ppt/slides/slide2.xml", kSlideTwo}};
}

TEST(PptxReader, ReadsSlidesInListOrderWithTextsHiddenFlagsNumberingAndLoop)
{
    const fs::path file = fs::path(testsupport::MakeTempDir("pptx")) / "hand.pptx";
    ASSERT_TRUE(officetest::WritePackage(file, HandMadeParts()));
    PptxShow show;
    std::string error;
    ASSERT_TRUE(ReadPptxShow(file, show, &error)) << error;
    // The size is asserted, not just expected, because the lines below index the slides and would
    // read past the end of a shorter list.
    ASSERT_EQ(show.Slides.size(), 2u);
    EXPECT_EQ(show.FirstSlideNumber, 3);
    EXPECT_TRUE(show.Loop);
    EXPECT_TRUE(show.Slides[0].Hidden);
    EXPECT_FALSE(show.Slides[1].Hidden);
    // Raw shape texts keep a line break as \v and a paragraph end as \r. The four shapes in the
    // XML give two entries: the grouped one and the one without a text body add nothing, not even
    // an empty string, while the field's cached "4" counts as text.
    EXPECT_EQ(show.Slides[0].ShapeTexts, (std::vector<wxString>{"Amazing\vgrace\rhow sweet", "4"}));
    EXPECT_EQ(show.Slides[1].ShapeTexts, (std::vector<wxString>{"Verse\tone"}));
    // Here the raw marks become display text: \v turns into \r\n, the paragraph's \r stays, and
    // the two shapes are joined by \r\n.
    EXPECT_EQ(ReadSlideText(show.Slides[0].ShapeTexts), "Amazing\r\ngrace\rhow sweet\r\n4");
}

TEST(PptxReader, DefaultsAndRefusals)
{
    const fs::path folder = testsupport::MakeTempDir("pptx");
    auto parts = HandMadeParts();
    parts.erase("ppt/presProps.xml");
    // Cuts out the attribute with its leading space: 1 + 13 for the name + 4 for ="3" makes 18
    // characters. The position is found in one temporary copy and used in another of the same
    // text. If the attribute in kPresentation is reworded, find gives npos and replace throws.
    parts["ppt/presentation.xml"] = std::string(kPresentation).replace(std::string(kPresentation).find(" firstSlideNum=\"3\""), 18, "");
    ASSERT_TRUE(officetest::WritePackage(folder / "plain.pptx", parts));
    PptxShow show;
    ASSERT_TRUE(ReadPptxShow(folder / "plain.pptx", show));
    EXPECT_EQ(show.FirstSlideNumber, 1);
    EXPECT_FALSE(show.Loop);

    // A slide the list names but the package lacks, and a file that is no package.
    parts.erase("ppt/slides/slide1.xml");
    ASSERT_TRUE(officetest::WritePackage(folder / "short.pptx", parts));
    std::string error;
    EXPECT_FALSE(ReadPptxShow(folder / "short.pptx", show, &error));
    // The message must name the relationship id from the slide list. rId2 is the one whose target,
    // slide1.xml, was just erased.
    EXPECT_NE(error.find("rId2"), std::string::npos) << error;
    ASSERT_TRUE(WriteFileAtomically(U(folder / "text.pptx"), "not a package"));
    EXPECT_FALSE(ReadPptxShow(folder / "text.pptx", show, &error));
    EXPECT_FALSE(error.empty());
}

// Packages of a few kilobytes whose slide list names one huge slide again and again
// (unpacking to gigabytes): refused from the sizes the package declares, before any
// slide is read. A slide named twice in a small package is read once and shown twice.
TEST(PptxReader, SlideListsBeyondWhatThePackageHoldsAreRefusedBeforeReading)
{
    const fs::path repro = fs::path(CANTIVO_SOURCE_DIR) / ".." / "shared" / "repro" / "files";
    for (const char* name : {"bomb-1.pptx", "bomb-4.pptx", "bomb-1000.pptx"}) {
        // GTEST_SKIP returns from the whole test body, so the small package further down is tried
        // only where all three files are present.
        if (!fs::exists(repro / name))
            GTEST_SKIP() << "no " << name << " beside the project";
        PptxShow show;
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(ReadPptxShow(repro / name, show, &error)) << name;
        EXPECT_TRUE(show.Slides.empty()) << name;
        EXPECT_FALSE(error.empty()) << name;
        // The time limit stands in for "before reading": unpacking the slides the list asks for
        // would take far longer than looking at declared sizes. Keep it generous enough for a busy
        // machine.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << name;
    }

    const fs::path folder = testsupport::MakeTempDir("pptx");
    auto parts = HandMadeParts();
    std::string presentation = parts["ppt/presentation.xml"];
    // The new entry goes just before the closing tag, so the list becomes rId7, rId2, rId2. Slides
    // 1 and 2, counted from zero, then come from the same part, slide1.xml.
    const size_t list = presentation.find("</p:sldIdLst>");
    ASSERT_NE(list, std::string::npos);
    presentation.insert(list, R"(<p:sldId id="999" r:id="rId2"/>)");
    parts["ppt/presentation.xml"] = presentation;
    ASSERT_TRUE(officetest::WritePackage(folder / "twice.pptx", parts));
    PptxShow twice;
    ASSERT_TRUE(ReadPptxShow(folder / "twice.pptx", twice));
    ASSERT_EQ(twice.Slides.size(), 3u);
    // Without this check the comparison below would also pass if both texts were empty.
    EXPECT_FALSE(twice.Slides[1].ShapeTexts.empty());
    EXPECT_EQ(twice.Slides[2].ShapeTexts, twice.Slides[1].ShapeTexts);
}

TEST(PptxReader, UnhiddenCopyShowsEverySlideAndLeavesTheOriginal)
{
    const fs::path folder = testsupport::MakeTempDir("pptx");
    ASSERT_TRUE(officetest::WritePackage(folder / "hand.pptx", HandMadeParts()));
    ASSERT_TRUE(WriteUnhiddenPptxCopy(folder / "hand.pptx", folder / "copy.pptx"));
    PptxShow copy, original;
    ASSERT_TRUE(ReadPptxShow(folder / "copy.pptx", copy));
    // The original is read after the copy has been written, so a change made in place would show
    // up as a lost hidden flag.
    ASSERT_TRUE(ReadPptxShow(folder / "hand.pptx", original));
    EXPECT_FALSE(copy.Slides[0].Hidden);
    EXPECT_EQ(copy.Slides[0].ShapeTexts, original.Slides[0].ShapeTexts);
    EXPECT_TRUE(original.Slides[0].Hidden);
}

TEST(SlideText, NormalizesControlCharactersAndJoinsTrimmedShapes)
{
    // Tab, backspace, form feed and bell each become a space. In the third case the shape holding
    // just a tab is thus blank after trimming and is dropped without leaving an empty line, and
    // the \r at the end of "second" is trimmed too. A \r inside a text stays.
    const struct {
        std::vector<wxString> shapes;
        wxString text;
    } cases[] = {
        {{"one\vtwo"}, "one\r\ntwo"},
        {{"a\tb\bc\fd\ae"}, "a b c d e"},
        {{"  first  ", "\t", "second\r"}, "first\r\nsecond"},
        {{"", "only"}, "only"},
        {{"para one\rpara two"}, "para one\rpara two"},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadSlideText(c.shapes), c.text) << c.text;
    // Normalizing alone does not trim: the line end made from the last \v remains. Trimming
    // belongs to the joining in ReadSlideText.
    EXPECT_EQ(NormalizeSlideText("x\v"), "x\r\n");
}

// ---------------------------------------------------------------- records

class SlideRecords : public ::testing::Test {
protected:
    // Gives each test an empty thumbnail root and an empty media folder, so no record from another
    // test can be found. Clearing the captured messages matters because they are kept outside the
    // fixture object, and tests count them exactly.
    void SetUp() override
    {
        root = wxString::FromUTF8(testsupport::MakeTempDir("thumbs")) + "/V4/Thumbnails";
        SetThumbnailRootFolder(root);
        media = wxString::FromUTF8(testsupport::MakeTempDir("media"));
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
    }
    void TearDown() override { MessageBoxTestMode::Clear(); }

    // Uses EXPECT because ASSERT returns without a value and so works only in void functions. The
    // default content is a single byte, enough for tests that need a media path and write the
    // record themselves.
    wxString MediaFile(const wxString& name, const std::string& bytes = "x")
    {
        const wxString path = media + "/" + name;
        EXPECT_TRUE(WriteFileAtomically(path, bytes));
        return path;
    }

    wxString root, media;
};

// The record as the framework writes it: three 32-bit values, the string array (count,
// then each string with its length byte), the word array.
std::string RecordBytes(int32_t version, const std::vector<std::string>& texts, const std::vector<uint16_t>& words)
{
    std::string bytes;
    // Both helpers copy the value's memory as it lies, so the record has the byte order of the
    // machine; the damaged-record case below counts on the low byte coming first.
    auto put32 = [&](int32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](uint16_t v) { bytes.append(reinterpret_cast<const char*>(&v), 2); };
    put32(version);
    put32(int32_t(texts.size()));
    put32(-1);
    put16(uint16_t(texts.size()));
    for (const std::string& text : texts) {
        // The length is a single byte, so the texts passed in must be short: one of 256 bytes
        // would be written with length 0.
        bytes += char(text.size());
        bytes += text;
    }
    // The string array is written for every version, even when empty; only the word array depends
    // on the version. A version 1 record therefore has to be cut by the caller.
    if (version >= 3) {
        put16(uint16_t(words.size()));
        for (uint16_t w : words)
            put16(w);
    }
    return bytes;
}

TEST_F(SlideRecords, ReadsTheHandMadeVersionsAndWritesTheSameBytes)
{
    const wxString show = MediaFile("show.pptx");
    // The folder has to exist before the record bytes are written into it.
    ASSERT_TRUE(CreateMediaThumbnailFolder(show));
    const std::string v3 = RecordBytes(3, {"One", "Two\r\nlines"}, {0xFFFF, 0});
    ASSERT_TRUE(WriteFileAtomically(GetThumbnailInfoPath(show), v3));
    CPPThumbInfo2 info;
    ASSERT_TRUE(LoadThumbnailInfo(info, show));
    EXPECT_EQ(info.m_nVersion, 3);
    EXPECT_EQ(info.m_nPageCount, 2);
    EXPECT_EQ(info.m_Texts, (std::vector<wxString>{"One", "Two\r\nlines"}));
    EXPECT_EQ(info.m_Hidden, (std::vector<uint16_t>{0xFFFF, 0}));

    // Version 2 has no words; version 1 neither texts nor words.
    ASSERT_TRUE(WriteFileAtomically(GetThumbnailInfoPath(show), RecordBytes(2, {"A"}, {})));
    CPPThumbInfo2 two;
    ASSERT_TRUE(LoadThumbnailInfo(two, show));
    EXPECT_EQ(two.m_nVersion, 2);
    EXPECT_EQ(two.m_Texts, (std::vector<wxString>{"A"}));
    EXPECT_TRUE(two.m_Hidden.empty());
    std::string v1 = RecordBytes(1, {}, {});
    // Keeps just the three 32-bit values, 3 x 4 = 12 bytes. RecordBytes made 14, the last two
    // being the zero count of the string array.
    v1.resize(12);
    ASSERT_TRUE(WriteFileAtomically(GetThumbnailInfoPath(show), v1));
    CPPThumbInfo2 one;
    ASSERT_TRUE(LoadThumbnailInfo(one, show));
    EXPECT_TRUE(one.m_Texts.empty());

    // A count larger than the record is damage, not an allocation.
    std::string damaged = RecordBytes(3, {"One"}, {0});
    // Offset 12 is the low byte of the string count, right after the three 32-bit values. The
    // count goes from 1 to 240, while only 8 of the record's 22 bytes follow it, too few for even
    // the length bytes of 240 strings.
    damaged[12] = char(0xF0);
    ASSERT_TRUE(WriteFileAtomically(GetThumbnailInfoPath(show), damaged));
    CPPThumbInfo2 refused;
    // A marker value, so that a loader which clears or half fills the structure before it fails is
    // noticed.
    refused.m_Texts = {"kept"};
    EXPECT_FALSE(LoadThumbnailInfo(refused, show));
    EXPECT_EQ(refused.m_Texts, (std::vector<wxString>{"kept"}));   // left as it was

    // Written back, strings take the program's UTF-16 form; read again they are equal.
    ASSERT_TRUE(SaveThumbnailInfo(info, show));
    CPPThumbInfo2 again;
    ASSERT_TRUE(LoadThumbnailInfo(again, show));
    EXPECT_EQ(again.m_Texts, info.m_Texts);
    EXPECT_EQ(again.m_Hidden, info.m_Hidden);
}

// ---------------------------------------------------------------- the converter

TEST(PowerPointConnection, WithoutSofficeOnThePathTheModeIsNone)
{
    // Copied into a string at once, since setenv may invalidate the pointer getenv returned.
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", testsupport::MakeTempDir("emptypath").c_str(), 1);
    ResetPowerPointConnection();
    EXPECT_FALSE(IsPowerPointInstalled());
    EXPECT_FALSE(ConnectPowerPoint());
    EXPECT_EQ(GetPowerPointMode(), kNoPowerPointMode);
    // PATH and the mode belong to the process, not to this test. Both are put back, and the
    // connection is reset after PATH is restored, so that later tests in the same process can look
    // for the converter again.
    setenv("PATH", saved.c_str(), 1);
    ResetPowerPointConnection();
    SetPowerPointMode(kPowerPointMode);
}

TEST(PowerPointConnection, VersionAndProductNameFromSoffice)
{
    SKIP_WITHOUT_OFFICE();
    ResetPowerPointConnection();
    ASSERT_TRUE(ConnectPowerPoint());
    EXPECT_EQ(GetPowerPointMode(), kPowerPointMode);
    EXPECT_GT(GetPowerPointVersion(), 0);
    EXPECT_TRUE(GetPowerPointProductName().StartsWith("LibreOffice ")) << GetPowerPointProductName();
    wxString name, version;
    int major = 0;
    // Asks the program directly, as an independent source for the number and the name the
    // connection reports.
    ASSERT_TRUE(ReadOfficeVersion(GetPowerPointProgram(), name, version, major));
    EXPECT_EQ(major, GetPowerPointVersion());
    EXPECT_EQ(GetPowerPointProductName(), name + " " + version);
}

class SlideConversion : public SlideRecords {
protected:
    // The base comes first because it makes the folders. A skip raised in SetUp keeps the test
    // body from running, so the tests need no check of their own.
    void SetUp() override
    {
        SlideRecords::SetUp();
        if (FindOfficeProgram().empty())
            GTEST_SKIP() << "LibreOffice Impress (soffice with libreoffice-impress-nogui) is not installed";
        ResetPowerPointConnection();
        ASSERT_TRUE(ConnectPowerPoint());
        SetSlideProgressFactory({});
    }
    // The factories set by the tests capture local variables by reference. They must be dropped
    // here, before another run could call one whose variables are gone.
    void TearDown() override
    {
        SetSlideProgressFactory({});
        SlideRecords::TearDown();
    }

    // A copy of the converted fixture in the test's own media folder.
    wxString Fixture(const std::string& extension)
    {
        // Tests work on a copy because the converted file is shared by all test processes. If the
        // conversion fails, the reason is reported here and the returned path has no file behind
        // it.
        std::string error;
        const fs::path converted = officetest::ConvertedFixture(extension, error);
        EXPECT_FALSE(converted.empty()) << error;
        const wxString path = media + "/five-slides." + extension;
        std::error_code ec;
        fs::copy_file(converted, path.utf8_string(), fs::copy_options::overwrite_existing, ec);
        return path;
    }
};

// Indexed from zero, while pictures and PDF pages count from 1. \r\n stands for a line break or
// the border between two shapes, and a lone \r for a paragraph end, as in the fourth text.
const wxString kTexts[5] = {"Hidden opening", "Second hidden", "Amazing grace\r\nhow sweet\r\nVerse one",
                            "First paragraph\rSecond paragraph", "The end"};
// A colour in the corner of each slide: its page fill.
const uint8_t kFills[5][3] = {{0xc0, 0, 0}, {0, 0xa0, 0}, {0, 0, 0xc0}, {0xe0, 0xe0, 0}, {0x80, 0x80, 0x80}};

// Mean absolute difference per colour channel, from 0 to 255, with alpha left out. Pictures that
// differ by 6 in red alone give 6 / 3 = 2. The loops follow the size of a, so b must be at least
// as large, and a must not be empty.
double MeanDifference(const CRgbaPicture& a, const CRgbaPicture& b)
{
    double sum = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            for (int c = 0; c < 3; ++c)
                sum += std::abs(int(a.Pixel(x, y)[c]) - int(b.Pixel(x, y)[c]));
    return sum / (double(a.GetWidth()) * a.GetHeight() * 3);
}

TEST_F(SlideConversion, EveryKindGivesTheSameSlidesTextsSkipFlagsAndPictures)
{
    for (const std::string extension : {"pptx", "ppt"}) {
        SCOPED_TRACE(extension);
        const wxString path = Fixture(extension);
        CSlideRecordArray slides;
        ASSERT_TRUE(RenderSlideImages(path, slides, true));
        EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
        ASSERT_EQ(slides.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(slides[size_t(i)].Text, kTexts[i]) << i;
            EXPECT_EQ(slides[size_t(i)].Skip, i < 2) << i;
        }
        CPPThumbInfo2 info;
        ASSERT_TRUE(LoadThumbnailInfo(info, path));
        EXPECT_EQ(info.m_nVersion, 3);
        EXPECT_EQ(info.m_nPageCount, 5);
        // One word for each slide: 0xFFFF for hidden, 0 for shown. It must agree with the Skip
        // flags checked above, where the first two are set.
        EXPECT_EQ(info.m_Hidden, (std::vector<uint16_t>{0xFFFF, 0xFFFF, 0, 0, 0}));
        EXPECT_EQ(info.m_Texts[2], kTexts[2]);

        CSlideShowFiles files;
        ASSERT_TRUE(GetSlideShowFiles(path, files));
        EXPECT_EQ(files.FirstSlideNumber, 1);
        EXPECT_FALSE(files.Loop);
        CPdfDocument pdf;
        ASSERT_TRUE(pdf.Open(files.PdfPath));
        ASSERT_EQ(pdf.GetPageCount(), 5);
        const uint8_t white[3] = {255, 255, 255};
        for (int i = 1; i <= 5; ++i) {
            CRgbaPicture picture, expected;
            ASSERT_TRUE(LoadThumbnailImage(path, wxString::Format("%d", i), picture));
            // 25.4 x 19.05 cm (720 x 540 points) on a 96 dpi output.
            EXPECT_EQ(picture.GetWidth(), 960);
            EXPECT_EQ(picture.GetHeight(), 720);
            // The page is rendered at the picture's own size, as MeanDifference compares pixel by
            // pixel.
            ASSERT_TRUE(pdf.RenderPageFitted(i, picture.GetWidth(), picture.GetHeight(), white, expected));
            EXPECT_LT(MeanDifference(picture, expected), 2.0) << "slide " << i;
            // Ten pixels in from the bottom right corner, where the page fill shows. The fills
            // differ from slide to slide, so this also catches pictures stored under the wrong
            // number.
            const uint8_t* corner = picture.Pixel(picture.GetWidth() - 10, picture.GetHeight() - 10);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(corner[c], kFills[i - 1][c], 12) << "slide " << i;
        }
    }
}

class CancellingProgress : public ISlideProgress {
public:
    explicit CancellingProgress(int slidesBeforeStop) : m_left(slidesBeforeStop) {}
    // A report at position 0 is not counted. With a start value of 2 the run may go on after
    // position 1 and must stop after position 2; with 0 it must stop at the first question.
    void SetProgress(int position, int) override
    {
        if (position > 0)
            --m_left;
    }
    bool CanContinue() const override { return m_left > 0; }

private:
    int m_left;
};

TEST_F(SlideConversion, ACancelledRunWritesNoRecord)
{
    const wxString path = Fixture("pptx");
    // 0 cancels before any slide is done, 2 in the middle of the five. Neither may leave a record,
    // and the second pass relies on the first having left none.
    for (const int slides : {0, 2}) {
        SCOPED_TRACE(slides);
        wxString title;
        unsigned textId = 0;
        SetSlideProgressFactory([&](const wxString& t, unsigned id) {
            title = t;
            textId = id;
            return std::make_unique<CancellingProgress>(slides);
        });
        CSlideRecordArray records;
        EXPECT_FALSE(RenderSlideImages(path, records, true));
        EXPECT_EQ(title, "Creating thumbnails for five-slides.pptx");
        EXPECT_EQ(textId, 1133u);
        EXPECT_FALSE(HasThumbnailInfo(path));
        EXPECT_FALSE(ArePowerPointPicturesBeingMade());
        // Cancelling is the operator's choice, not a failure, so no message may appear even though
        // the last argument, which allows messages, is true.
        EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    }
}

// A run asked for while one is making pictures (the operator fires a show from the
// progress) is refused at once; the first one finishes.
class ReenteringProgress : public ISlideProgress {
public:
    ReenteringProgress(wxString other, int& nested) : m_other(std::move(other)), m_nested(nested) {}
    void SetProgress(int, int) override {}
    // The method is const but can still store the result, since m_nested is a reference to the
    // test's variable. It stays at -1 until the inner call returns, so an inner run that was let
    // in and asked its own progress would start yet another; the refusal has to come before that.
    bool CanContinue() const override
    {
        if (m_nested < 0) {
            CSlideRecordArray slides;
            m_nested = RenderSlideImages(m_other, slides, true) ? 1 : 0;
        }
        return true;
    }

private:
    wxString m_other;
    int& m_nested;   // -1 before the second run was tried
};

TEST_F(SlideConversion, ASecondRunWhilePicturesAreMadeIsRefused)
{
    const wxString path = Fixture("pptx");
    const wxString other = MediaFile("other.pptx", "PK\x03\x04 never read");
    int nested = -1;
    SetSlideProgressFactory(
        [&](const wxString&, unsigned) { return std::make_unique<ReenteringProgress>(other, nested); });
    CSlideRecordArray records;
    EXPECT_TRUE(RenderSlideImages(path, records, true));
    // 0 proves two things: the second run was tried, as -1 would remain otherwise, and it was
    // refused, as success would give 1.
    EXPECT_EQ(nested, 0);
    EXPECT_FALSE(HasThumbnailInfo(other));
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    EXPECT_FALSE(ArePowerPointPicturesBeingMade());
}

TEST_F(SlideConversion, AFileTheConverterCannotReadGivesTheMessageAndNoRecord)
{
    // The file starts with the signature of a zip entry but holds no package. The space after \x04
    // also ends the hex escape, which would otherwise take in any hex digits that follow.
    const wxString path = MediaFile("broken.pptx", "PK\x03\x04 this is no presentation");
    CSlideRecordArray slides;
    EXPECT_FALSE(RenderSlideImages(path, slides, true));
    EXPECT_FALSE(HasThumbnailInfo(path));
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "Failed to create thumbnails");
    // Without asking, nothing is shown.
    MessageBoxTestMode::Clear();
    EXPECT_FALSE(RenderSlideImages(path, slides, false));
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
}

} // namespace

namespace {

TEST_F(SlideConversion, ARecordThatCannotBeWrittenGivesTheMessage)
{
    const wxString path = Fixture("pptx");
    // Needed first, because create_directory makes just the last level of a path and fails if the
    // folder above is absent.
    ASSERT_TRUE(CreateMediaThumbnailFolder(path));
    // A folder where the record belongs: the record cannot be put there.
    ASSERT_TRUE(fs::create_directory(GetThumbnailInfoPath(path).utf8_string()));
    CSlideRecordArray slides;
    EXPECT_FALSE(RenderSlideImages(path, slides, true));
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "Error writing thumbnails");
    // The mark for a run in progress must be taken back on this failure path too, or every later
    // run would be refused.
    EXPECT_FALSE(ArePowerPointPicturesBeingMade());
}

} // namespace

namespace {

// A show file and an OpenDocument presentation go through the same route.
TEST_F(SlideConversion, ShowFilesAndOpenDocumentPresentationsGiveTheSameSlides)
{
    const wxString ppt = Fixture("ppt");
    const wxString pps = media + "/five-slides.pps";
    // The bytes are those of the .ppt file; only the extension differs, so this half of the test
    // is about which extensions are accepted.
    ASSERT_TRUE(wxCopyFile(ppt, pps));
    for (const wxString& path : {pps, Fixture("odp")}) {
        SCOPED_TRACE(path.utf8_string());
        CSlideRecordArray slides;
        ASSERT_TRUE(RenderSlideImages(path, slides, true));
        ASSERT_EQ(slides.size(), 5u);
        EXPECT_EQ(slides[2].Text, kTexts[2]);
        EXPECT_TRUE(slides[1].Skip);
        EXPECT_FALSE(slides[4].Skip);
        // Pictures are named by slide number from 1, so "5" is the last one, and finding it shows
        // that the run reached the end.
        EXPECT_TRUE(ThumbnailFileExists(path, "5"));
    }
}

} // namespace
