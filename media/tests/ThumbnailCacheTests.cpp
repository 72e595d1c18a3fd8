/*
 * Checks how a media source string becomes a thumbnail folder name, and how pictures and info
 * records are stored and read back inside that folder. The fixture sets the thumbnail root, the
 * message box recorder and the capture devices through free functions, so this state outlives a
 * test object and is set or reset around the tests. The remaining tests cover placeholder ids, the
 * transparent colour key and the size a presentation takes from its cached slide.
 */
#include "media/ThumbnailCache.h"
#include "media/MediaData.h"
#include "media/MediaEnvironment.h"
#include "media/tests/FakeMediaOwner.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <fstream>

namespace {

class ThumbnailCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = wxString::FromUTF8(testsupport::MakeTempDir("thumbs")) + "/V4/Thumbnails";
        media = wxString::FromUTF8(testsupport::MakeTempDir("media"));
        SetThumbnailRootFolder(root);
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
    }
    void TearDown() override { SetPresentCaptureDevices({}); }

    wxString MakeFile(const wxString& name, size_t size, time_t modified)
    {
        const wxString path = media + "/" + name;
        std::ofstream(path.utf8_str().data(), std::ios::binary) << std::string(size, 'x');
        utimbuf times{modified, modified};
        // The temporary stream above is closed at the end of its statement; a write after this
        // call would replace the time, which is part of the folder name.
        utime(path.utf8_str(), &times);
        return path;
    }

    wxString root;
    wxString media;
};

TEST_F(ThumbnailCache, FolderNamesByKindOfSource)
{
    const wxString song = MakeFile("my.song.jpg", 12345, 1700000000);
    SetPresentCaptureDevices({"Cam:1"});
    // Files give @name_size_time, with the dots of the name as underscores. The other sources end
    // in an exclamation mark; in the http case ':' becomes '#', '/' becomes '-' and '?' becomes
    // '$', while dots stay. A disc uses the label after VIDEO_TS, or the whole path when there is
    // none. An empty folder means that no name could be made.
    struct Case {
        wxString source;
        wxString folder;
    } cases[] = {
        {song, root + "/@my_song_jpg_12345_1700000000"},
        {"file://" + song, root + "/@my_song_jpg_12345_1700000000"},
        {"D:\\VIDEO_TS\\MYDISC", root + "/@_MYDISC!"},
        {"/home/me/Easter/VIDEO_TS", root + "/@_-home-me-Easter-VIDEO_TS!"},  // a copied disc
        {"Cam:1", root + "/Cam#1!"},
        {"http://example.org/a?b", root + "/http#--example.org-a$b!"},
        {media + "/missing.jpg", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetMediaThumbnailFolder(c.source), c.folder) << c.source;
    EXPECT_TRUE(wxDirExists(root));   // made on the way
    EXPECT_EQ(GetThumbnailFilePath(song, "0"), root + "/@my_song_jpg_12345_1700000000/@0");
    EXPECT_EQ(GetThumbnailInfoPath(song), root + "/@my_song_jpg_12345_1700000000/@.@");
    // A changed file gets a new folder.
    MakeFile("my.song.jpg", 12346, 1700000000);
    EXPECT_EQ(GetMediaThumbnailFolder(song), root + "/@my_song_jpg_12346_1700000000");
}

TEST_F(ThumbnailCache, DiscLabelsStayOneFolderBelowTheRoot)
{
    // Used as it is, the label ".." would lead out of the root; behind the prefix it is just part
    // of a longer name.
    for (const wxString& label : {wxString(".."), wxString("a:b*c")}) {
        const wxString folder = GetMediaThumbnailFolder("/dev/sr0/VIDEO_TS/" + label);
        EXPECT_EQ(folder.BeforeLast('/'), root) << label;
        EXPECT_TRUE(folder.AfterLast('/').StartsWith("@_")) << label;
    }
}

TEST_F(ThumbnailCache, SavingForAFileWithoutStatusFailsWithTheFolderMessage)
{
    const wxString missing = media + "/gone.jpg";
    CRgbaPicture picture(4, 4);
    // Without a file there is no size or time for the folder name. The last argument decides
    // whether the failure raises a box, so the count stays at one after the second call.
    EXPECT_FALSE(SaveThumbnailImage(missing, "0", picture, true));
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "Failed to save thumbnails for\n" + missing);
    EXPECT_FALSE(SaveThumbnailImage(missing, "0", picture, false));
    EXPECT_EQ(MessageBoxTestMode::Shown().size(), 1u);   // not asked to report
}

TEST_F(ThumbnailCache, StillPictureRoundTrip)
{
    const wxString song = MakeFile("still.png", 10, 1600000000);
    EXPECT_FALSE(ThumbnailFileExists(song, "0"));
    CRgbaPicture picture(8, 6, 200, 20, 20);
    ASSERT_TRUE(SaveThumbnailImage(song, "0", picture, true));
    EXPECT_TRUE(ThumbnailFileExists(song, "0"));
    CRgbaPicture back;
    ASSERT_TRUE(LoadThumbnailImage(song, "0", back));
    EXPECT_EQ(back.GetWidth(), 8);
    // The check leaves room for lossy storage: red may come back as 196 to 204.
    EXPECT_NEAR(back.Pixel(3, 3)[0], 200, 4);
}

TEST_F(ThumbnailCache, InfoRecordReadsHandMadeBytesAndRefusesDamage)
{
    const wxString clip = MakeFile("clip.mp4", 100, 1600000000);
    ASSERT_TRUE(CreateMediaThumbnailFolder(clip));
    const wxString info = GetThumbnailInfoPath(clip);
    auto write = [&](const std::string& bytes) {
        std::ofstream(info.utf8_str().data(), std::ios::binary) << bytes;
    };
    CThumbInfo record;
    EXPECT_EQ(LoadThumbnailInfo(record, clip), 0);   // no "@.@" yet
    // Three 32-bit integers, lowest byte first: 1, 5 and, from four ff bytes, -1. The explicit
    // length is needed because the first zero byte would otherwise end the string.
    write(std::string("\x01\x00\x00\x00\x05\x00\x00\x00\xff\xff\xff\xff", 12));
    ASSERT_NE(LoadThumbnailInfo(record, clip), 0);
    EXPECT_EQ(record.m_nVersion, 1);
    EXPECT_EQ(record.m_nPageCount, 5);
    EXPECT_EQ(record.m_nIndex, -1);

    // Six of the twelve bytes hold the version and half of the page count; a fresh record must not
    // take over the part that could be read.
    write(std::string("\x01\x00\x00\x00\x05\x00", 6));   // cut short
    CThumbInfo damaged;
    EXPECT_EQ(LoadThumbnailInfo(damaged, clip), 0);
    EXPECT_EQ(damaged.m_nPageCount, -1);   // left as it was

    record.m_nPageCount = 42;
    ASSERT_NE(SaveThumbnailInfo(record, clip), 0);
    CThumbInfo back;
    ASSERT_NE(LoadThumbnailInfo(back, clip), 0);
    EXPECT_EQ(back.m_nPageCount, 42);
    EXPECT_NE(HasThumbnailInfo(clip), 0);
}

TEST_F(ThumbnailCache, RecordOfARemovedFileReadsAsAbsentButLiveInputsNeedNoFile)
{
    SetPresentCaptureDevices({"Cam:1"});
    CThumbInfo record;
    record.m_nPageCount = 7;
    ASSERT_NE(SaveThumbnailInfo(record, "Cam:1"), 0);
    EXPECT_NE(HasThumbnailInfo("Cam:1"), 0);

    const wxString clip = MakeFile("clip2.mp4", 100, 1600000000);
    ASSERT_NE(SaveThumbnailInfo(record, clip), 0);
    // The folder is looked up while the clip exists, since its size and time are gone after the
    // removal.
    const wxString folder = GetMediaThumbnailFolder(clip);
    wxRemoveFile(clip);
    // The folder name can no longer be computed: the record is not read.
    EXPECT_EQ(HasThumbnailInfo(clip), 0);
    EXPECT_TRUE(wxFileExists(folder + "/@.@"));   // never deleted
}

TEST(ThumbnailPictures, CueTypePlaceholders)
{
    const std::pair<int, int> cases[] = {{-2, 2121}, {4, 233}, {6, 234}, {7, 235}, {8, 232}, {9, 2105},
                                         {10, 2120}, {14, 533}, {17, 2102}, {0, -1}, {2, -1}, {3, -1}};
    for (auto [type, id] : cases)
        EXPECT_EQ(GetCueTypeBitmapId(type), id) << type;
}

TEST(ThumbnailPictures, TransparentColourKeyIsOneStepAway)
{
    // Red is the lowest byte. The key adds one to red, or to the next channel when that is full,
    // and for white takes one from blue. So 0xFF00FF, with red full, becomes 0xFF01FF. With no
    // source the key is 1, not a neighbour of the colour.
    struct Case {
        int32_t sourceType;
        uint32_t colour;
        uint32_t key;
    } cases[] = {
        {kSourceNone, 0x123456, 1},
        {kSourceFile, 0x000000, 0x000001},
        {kSourceFile, 0x0000FF, 0x0001FF},   // red full: green + 1
        {kSourceFile, 0x00FFFF, 0x01FFFF},   // red and green full: blue + 1
        {kSourceFile, 0xFFFFFF, 0xFEFFFF},   // white: blue - 1
        {kSourceColor, 0xFF00FF, 0xFF01FF},
    };
    for (const Case& c : cases) {
        CMediaDataBG data;
        data.SourceType = c.sourceType;
        data.BackgroundColor = int32_t(c.colour);
        EXPECT_EQ(GetTransparentColorKey(data), c.key) << std::hex << c.colour;
    }
}


// A presentation's natural size is that of its slides, read from the cached picture of
// slide 1; without that picture, and for other documents whose pages are cached alike,
// it is the output's size.
TEST_F(ThumbnailCache, PresentationSizeComesFromItsFirstSlidePicture)
{
    // Writes a PNG signature and an IHDR chunk without image data, so the size has to come from
    // the header. Numbers go highest byte first: 640 becomes 00 00 02 80.
    auto writePngHeader = [](const wxString& path, uint32_t width, uint32_t height) {
        std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
        for (uint32_t v : {width, height})
            for (int shift = 24; shift >= 0; shift -= 8)
                png.push_back(char((v >> shift) & 0xFF));
        png.append(std::string("\x08\x02\0\0\0\0\0\0\0", 9));
        std::ofstream(path.utf8_str().data(), std::ios::binary) << png;
    };
    FakeMediaOwner show(9), pdf(17);
    int outputWidth = 0, outputHeight = 0;
    GetMainOutputSize(outputWidth, outputHeight);
    // With an output 640 wide, the width could not show whether the picture or the output was
    // used.
    ASSERT_NE(outputWidth, 640);

    const wxString deck = MakeFile("deck.pptx", 10, 1000000);
    CMediaDataFG unrendered;
    unrendered.SetSource(deck, kSourceFile, &show, kLayerForeground);
    EXPECT_EQ(unrendered.sizeX, outputWidth);
    EXPECT_EQ(unrendered.sizeY, outputHeight);

    const wxString document = MakeFile("notes.pdf", 10, 1000000);
    // Both documents get the same 640 x 360 picture for page "1", so a different result comes from
    // the document or its owner, not from the cache.
    for (const wxString& source : {deck, document}) {
        ASSERT_TRUE(CreateMediaThumbnailFolder(source));
        writePngHeader(GetThumbnailFilePath(source, "1"), 640, 360);
    }
    CMediaDataFG rendered;
    rendered.SetSource(deck, kSourceFile, &show, kLayerForeground);
    EXPECT_EQ(rendered.sizeX, 640);
    EXPECT_EQ(rendered.sizeY, 360);
    CMediaDataFG pages;
    pages.SetSource(document, kSourceFile, &pdf, kLayerForeground);
    EXPECT_EQ(pages.sizeX, outputWidth);
    EXPECT_EQ(pages.sizeY, outputHeight);
}

} // namespace
