/*
 * Checks how a PDF document becomes numbered page pictures in a thumbnail folder, how its pages
 * are counted, and how its header tags are read and stored. The page tests write a document, look
 * up its folder and then render into it, in that order. A count can come from the pictures in the
 * folder, from the document itself or from a scan of its first bytes, which falls back to one
 * page. The last tests pass the tags through an archive and back, then feed it data that ends too
 * soon.
 */
#include "media/PdfCues.h"
#include "media/PictureFile.h"
#include "media/ThumbnailCache.h"
#include "media/tests/MakeTestPdf.h"
#include "platform/Archive.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <wx/file.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A file that can't be opened reads as an empty string, so a missing page picture fails the
// comparison with its mark instead of stopping the test.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content; the stream closes on return, so the next read sees all the bytes. A
// failed open or write is not reported here.
void WriteAll(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A PDF file and the thumbnail cache it draws its pages into. The page folder is named
// after the file's size and time, so it is asked for once the document is written.
struct PdfFixture {
    // Declared before pdf, whose initialiser uses it: members are built in the order they are
    // declared.
    fs::path root = testsupport::MakeTempDir("pdf");
    fs::path pdf = root / "slides.pdf";
    fs::path folder;

    // The thumbnail root is a setting shared by the whole process. The destructor clears it again,
    // so a later test doesn't draw into this fixture's folder, and two fixtures must not be alive
    // at once.
    PdfFixture() { SetThumbnailRootFolder(wxString::FromUTF8((root / "Thumbnails").string())); }
    ~PdfFixture() { SetThumbnailRootFolder(wxString()); }

    wxString Pdf() const { return wxString::FromUTF8(pdf.string()); }
    // Call after writing the document.
    void FindFolder()
    {
        EXPECT_TRUE(CreateMediaThumbnailFolder(Pdf()));
        folder = fs::path(GetMediaThumbnailFolder(Pdf()).utf8_string());
    }
    fs::path Page(int n) const { return folder / ("@" + std::to_string(n)); }
};

// Compares red, green and blue within 10 steps each, room enough for the losses of JPEG; alpha is
// not looked at. The pointer must have three readable bytes behind it.
bool Near(const uint8_t* p, int r, int g, int b)
{
    return std::abs(p[0] - r) <= 10 && std::abs(p[1] - g) <= 10 && std::abs(p[2] - b) <= 10;
}

// The three pages differ in shape (4:3, portrait and 5:4), so equal picture sizes show that the
// size comes from the target and not from the page.
TEST(PdfPages, EveryPageBecomesAnEightHundredBySixHundredPicture)
{
    PdfFixture f;
    ASSERT_TRUE(MakeTestPdf(f.pdf.string(), {{400, 300}, {612, 792}, {1000, 800}}));
    f.FindFolder();
    CPDFInfo info;
    ASSERT_TRUE(RenderPdfPages(info, f.Pdf()));
    EXPECT_EQ(info.PageCount, 3);
    for (int page = 1; page <= 3; ++page) {
        CRgbaPicture picture;
        ASSERT_EQ(LoadPictureFile(wxString::FromUTF8(f.Page(page).string()), picture), PICTURE_FILE_OK) << page;
        EXPECT_EQ(picture.GetWidth(), 800);
        EXPECT_EQ(picture.GetHeight(), 600);
    }
    // Pages are numbered from 1 without a gap, so a fourth picture would mean one drawn past the
    // end.
    EXPECT_FALSE(fs::exists(f.Page(4)));
    // ScanPdfFile takes its count from the pictures.
    CPDFInfo scanned;
    // A fresh record is used, so the count of 3 cannot be left over from the rendering above.
    ScanPdfFile(scanned, f.Pdf());
    EXPECT_EQ(scanned.PageCount, 3);
    EXPECT_EQ(CountPdfPages(f.Pdf()), 3);
}

TEST(PdfPages, AWidePageIsLetterboxedOnTheDarkFill)
{
    PdfFixture f;
    // After the page's width and height come its red, green and blue as fractions, here pure red,
    // which stands out from the fill. The scale is 600 / 800 = 0.75, so the page becomes 1000 x
    // 0.75 = 750 pixels wide and covers columns 25 to 774.
    ASSERT_TRUE(MakeTestPdf(f.pdf.string(), {{1000, 800, 1, 0, 0}}));
    f.FindFolder();
    CPDFInfo info;
    ASSERT_TRUE(RenderPdfPages(info, f.Pdf()));
    CRgbaPicture picture;
    ASSERT_EQ(LoadPictureFile(wxString::FromUTF8(f.Page(1).string()), picture), PICTURE_FILE_OK);
    const int fill[3] = {kPdfPageFill[0], kPdfPageFill[1], kPdfPageFill[2]};
    // 750 x 600 of page between two bars of 25 pixels; JPEG blurs the seam by a pixel
    // or two, so the checks stand a little off it.
    for (int y : {0, 300, 599}) {
        EXPECT_TRUE(Near(picture.Pixel(0, y), fill[0], fill[1], fill[2])) << y;
        EXPECT_TRUE(Near(picture.Pixel(22, y), fill[0], fill[1], fill[2])) << y;
        EXPECT_TRUE(Near(picture.Pixel(28, y), 255, 0, 0)) << y;
        EXPECT_TRUE(Near(picture.Pixel(400, y), 255, 0, 0)) << y;
        EXPECT_TRUE(Near(picture.Pixel(771, y), 255, 0, 0)) << y;
        EXPECT_TRUE(Near(picture.Pixel(777, y), fill[0], fill[1], fill[2])) << y;
        EXPECT_TRUE(Near(picture.Pixel(799, y), fill[0], fill[1], fill[2])) << y;
    }
    // Drawn without JPEG, the seam is exact.
    CPdfDocument document;
    // Renders straight into memory with the same target size and fill, so neighbouring columns on
    // both sides of each seam can be checked: 24 and 25, then 774 and 775.
    ASSERT_TRUE(document.Open(f.Pdf()));
    CRgbaPicture exact;
    ASSERT_TRUE(document.RenderPageFitted(1, 800, 600, kPdfPageFill, exact));
    EXPECT_TRUE(Near(exact.Pixel(24, 300), fill[0], fill[1], fill[2]));
    EXPECT_TRUE(Near(exact.Pixel(25, 300), 255, 0, 0));
    EXPECT_TRUE(Near(exact.Pixel(774, 300), 255, 0, 0));
    EXPECT_TRUE(Near(exact.Pixel(775, 300), fill[0], fill[1], fill[2]));
}

// The smaller of the two scales decides, and the space left over is halved. For 600 x 800 in 800 x
// 600 the scales are 1.33 and 0.75, so the width is 600 x 0.75 = 450 and x is (800 - 450) / 2 =
// 175. For 801 x 600 the height comes to 599.25 and is cut to 599, and the one spare row leaves y
// at 0.
TEST(PdfPages, FitRectangles)
{
    struct Case {
        int w, h;
        double sw, sh;
        CFitRect fit;
    } cases[] = {
        {800, 600, 1000, 800, {25, 0, 750, 600}},   // wider than tall: bars left and right
        {800, 600, 600, 800, {175, 0, 450, 600}},   // portrait
        {800, 600, 1600, 900, {0, 75, 800, 450}},   // 16:9: bars above and below
        {800, 600, 400, 300, {0, 0, 800, 600}},     // same aspect fills
        {800, 600, 801, 600, {0, 0, 800, 599}},     // a hair wider: width decides, rounded down
    };
    for (const Case& c : cases) {
        const CFitRect fit = FitLetterboxRect(c.w, c.h, c.sw, c.sh);
        EXPECT_EQ(fit, c.fit) << c.sw << "x" << c.sh << " -> " << fit.x << "," << fit.y << " " << fit.width << "x"
                              << fit.height;
    }
}

TEST(PdfPages, AFullFolderIsKeptAndAPartialOneIsCompleted)
{
    PdfFixture f;
    ASSERT_TRUE(MakeTestPdf(f.pdf.string(), {{400, 300}, {400, 300}, {400, 300}}));
    f.FindFolder();
    CPDFInfo info;
    ASSERT_TRUE(RenderPdfPages(info, f.Pdf()));
    // Mark the pictures, so a second drawing would show.
    for (int page = 1; page <= 3; ++page)
        WriteAll(f.Page(page), "mark");
    // The marks are not valid pictures, yet the call succeeds and leaves them alone: an existing
    // page file is taken as done without being decoded.
    ASSERT_TRUE(RenderPdfPages(info, f.Pdf()));
    EXPECT_EQ(info.PageCount, 3);
    for (int page = 1; page <= 3; ++page)
        EXPECT_EQ(ReadAll(f.Page(page)), "mark") << page;

    // With only page 2 gone, the next call must draw that one and keep the marks on its
    // neighbours.
    fs::remove(f.Page(2));
    ASSERT_TRUE(RenderPdfPages(info, f.Pdf()));
    EXPECT_EQ(info.PageCount, 3);
    EXPECT_EQ(ReadAll(f.Page(1)), "mark");
    EXPECT_EQ(ReadAll(f.Page(3)), "mark");
    CRgbaPicture picture;
    EXPECT_EQ(LoadPictureFile(wxString::FromUTF8(f.Page(2).string()), picture), PICTURE_FILE_OK);
    // The information record is no page, and no temporary file is left behind.
    WriteAll(f.folder / "@.@", "x");
    ASSERT_TRUE(RenderPdfPages(info, f.Pdf()));
    EXPECT_EQ(info.PageCount, 3);
    int files = 0;
    // A temporary file adds 100, so even one makes the total miss 4, which stands for three pages
    // and the information record.
    for (const auto& entry : fs::directory_iterator(f.folder))
        files += entry.path().filename().string().find(".tmp") == std::string::npos ? 1 : 100;
    EXPECT_EQ(files, 4);
}

TEST(PdfPages, PicturesOfAnUnreadableDocumentStillCount)
{
    PdfFixture f;
    WriteAll(f.pdf, "not a document");
    f.FindFolder();
    CPDFInfo info;
    // With no pictures to fall back on, an unreadable document is a failure. The two files written
    // next turn the same call into a success with a count of 2, and their one-byte contents show
    // that names alone are counted.
    EXPECT_FALSE(RenderPdfPages(info, f.Pdf()));
    WriteAll(f.Page(1), "a");
    WriteAll(f.Page(2), "b");
    EXPECT_TRUE(RenderPdfPages(info, f.Pdf()));
    EXPECT_EQ(info.PageCount, 2);
}

TEST(PdfPages, NoFolderNoPictures)
{
    fs::path pdf = fs::path(testsupport::MakeTempDir("pdf")) / "a.pdf";
    ASSERT_TRUE(MakeTestPdf(pdf.string(), {{400, 300}, {400, 300}}));
    // No fixture is used here, so the root is cleared explicitly; rendering then has nowhere to
    // put its pictures and fails although the document is readable.
    SetThumbnailRootFolder(wxString());
    CPDFInfo info;
    EXPECT_FALSE(RenderPdfPages(info, wxString::FromUTF8(pdf.string())));
    // Without a folder the document still counts its pages.
    EXPECT_EQ(CountPdfPages(wxString::FromUTF8(pdf.string())), 2);
    // A missing file gives -1, which keeps it apart from an existing file that can't be
    // understood, counted as one page.
    EXPECT_EQ(CountPdfPages(wxString::FromUTF8((pdf.parent_path() / "missing.pdf").string())), -1);
}

// ---------------------------------------------------------------- header scan

const char kLinearized14[] = "%PDF-1.4\r%\xE2\xE3\xCF\xD3\r\n"
                             "1 0 obj\r<</Linearized 1/L 8113/O 3/E 7736/N 12/T 7932/H [ 416 130]>>\rendobj\r\n";

TEST(PdfHeaderScan, Cases)
{
    struct Case {
        const char* name;
        std::string bytes;
        // One page is the fallback whenever the scan finds no usable N. The cases change the
        // version in place: in "%PDF-1.4" byte 5 is the major digit and byte 7 the minor one.
        int pages;
    } cases[] = {
        {"linearised 1.4, N 12", kLinearized14, 12},
        {"version 1.5 is not read", std::string(kLinearized14).replace(7, 1, "5"), 1},
        {"version 1.0", std::string(kLinearized14).replace(7, 1, "0"), 12},
        {"version 2.0", std::string(kLinearized14).replace(5, 1, "2"), 1},
        {"blanks and line feeds", "%PDF-1.3\n4 0 obj\n<< /Linearized 1 /N 7\n/L 100 >>\nendobj\n", 7},
        {"not linearised", "%PDF-1.4\n1 0 obj\n<</Linearized 0/N 12>>\nendobj\n", 1},
        {"hexadecimal like %i", "%PDF-1.4\n1 0 obj\n<</Linearized 1/N 0x10>>\nendobj\n", 16},
        {"no N", "%PDF-1.4\n1 0 obj\n<</Linearized 1/L 5>>\nendobj\n", 1},
        {"no endobj", "%PDF-1.4\n1 0 obj\n<</Linearized 1/N 12>>\n", 1},
        {"a key without a value ends the tags", "%PDF-1.4\n1 0 obj\n<</Linearized 1/Bad/N 12>>\nendobj\n", 1},
        {"not a PDF", "GIF89a 1 0 obj <</Linearized 1/N 12>> endobj", 1},
    };
    for (const Case& c : cases) {
        CPDFInfo info;
        ScanPdfHeader(c.bytes.data(), c.bytes.size(), info);
        EXPECT_EQ(info.PageCount, c.pages) << c.name;
    }
}

TEST(PdfHeaderScan, TagsAreKeptAndCutToTheirFields)
{
    // The first blank parts the long key from its value. Both are cut to 29 characters, which
    // leaves room for the closing NUL in a 30-byte field; the value's 29th character is the blank
    // after "than".
    const std::string bytes = "%PDF-1.4\n1 0 obj\n<</Linearized 1/N 12/ThisKeyIsLongerThanTwentyNineCharacters "
                              "and its value is longer than that too>>\nendobj\n";
    CPDFInfo info;
    ScanPdfHeader(bytes.data(), bytes.size(), info);
    ASSERT_EQ(info.Tags.size(), 3u);
    EXPECT_STREQ(info.Tags[0].Key, "Linearized");
    EXPECT_STREQ(info.Tags[0].Value, "1");
    EXPECT_STREQ(info.Tags[1].Key, "N");
    EXPECT_STREQ(info.Tags[1].Value, "12");
    EXPECT_STREQ(info.Tags[2].Key, "ThisKeyIsLongerThanTwentyNine");
    EXPECT_STREQ(info.Tags[2].Value, "and its value is longer than ");
    EXPECT_EQ(info.PageCount, 12);
}

TEST(PdfHeaderScan, FilesTheRendererCannotOpenAreScanned)
{
    PdfFixture f;
    struct Case {
        std::string bytes;
        int pages;
    } cases[] = {
        {kLinearized14, 12},
        {std::string(kLinearized14).replace(7, 1, "5"), 1},
        {"", 1},
    };
    for (const Case& c : cases) {
        WriteAll(f.pdf, c.bytes);
        // Looked up anew each round, because rewriting the document can change the folder's name.
        f.FindFolder();
        CPDFInfo info;
        ScanPdfFile(info, f.Pdf());
        EXPECT_EQ(info.PageCount, c.pages) << c.bytes;
        EXPECT_EQ(CountPdfPages(f.Pdf()), c.pages);
        // No page pictures may appear, so the count must have come from the header scan.
        EXPECT_TRUE(fs::is_empty(f.folder));
    }
}

// ---------------------------------------------------------------- stored tags

TEST(PdfInfoTags, StoredAsCountAndRawBlocks)
{
    CPDFInfoTagArray tags(2);
    std::strcpy(tags[0].Key, "Linearized");
    std::strcpy(tags[0].Value, "1");
    std::strcpy(tags[1].Key, "N");
    std::strcpy(tags[1].Value, "12");
    CMemFile file;
    {
        // The inner scope ends the archive before the file's bytes are compared, so its closing
        // work is done by then.
        CArchive ar(&file, CArchive::store);
        SerializePdfInfoTags(ar, tags);
    }
    // The count is stored as two bytes, low byte first, and each tag follows as 60 raw bytes of
    // memory: 2 + 2 x 60 = 122 bytes here. Reordering or resizing the fields of the tag would
    // therefore change the stored format.
    std::vector<uint8_t> expected = {2, 0};
    for (const CPDFInfoTag& tag : tags) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&tag);
        expected.insert(expected.end(), bytes, bytes + 60);
    }
    EXPECT_EQ(file.Data(), expected);

    CMemFile in(expected.data(), expected.size());
    CArchive ar(&in, CArchive::load);
    CPDFInfoTagArray loaded;
    SerializePdfInfoTags(ar, loaded);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_STREQ(loaded[1].Key, "N");
    EXPECT_STREQ(loaded[1].Value, "12");
}

TEST(PdfInfoTags, ShortDataRaisesTheArchiveException)
{
    // Announces one tag but supplies 3 of its 60 bytes.
    const uint8_t shortBlock[] = {1, 0, 'N', 0, 0};
    // As in MFC archives, FF FF says that a 32-bit count follows, here 0x7FFFFFFF, with no tag
    // data behind it. Reserving room for them all would take about 128 GB, and a failed allocation
    // would throw another type than the one expected below.
    const uint8_t hugeCount[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    for (const auto& bytes : {std::vector<uint8_t>(std::begin(shortBlock), std::end(shortBlock)),
                              std::vector<uint8_t>(std::begin(hugeCount), std::end(hugeCount))}) {
        CMemFile in(bytes.data(), bytes.size());
        CArchive ar(&in, CArchive::load);
        CPDFInfoTagArray loaded;
        EXPECT_THROW(SerializePdfInfoTags(ar, loaded), CArchiveException);
    }
}

} // namespace
