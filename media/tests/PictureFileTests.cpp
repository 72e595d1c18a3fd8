#include "media/PictureFile.h"
#include "media/PictureDecodeWait.h"
#include "media/PlaceholderPictures.h"
#include "base/GlobalHelpers.h"
#include "platform/AtomicFile.h"
#include "platform/ChildProcess.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

wxString Fixture(const char* name)
{
    return wxString::FromUTF8(CANTIVO_TEST_DATA) + "/" + name;
}

TEST(PictureFile, ReadsPixelsOfAHandMadePng)
{
    CRgbaPicture picture;
    ASSERT_EQ(LoadPictureFile(Fixture("picture-3x2.png"), picture), PICTURE_FILE_OK);
    ASSERT_EQ(picture.GetWidth(), 3);
    ASSERT_EQ(picture.GetHeight(), 2);
    const uint8_t expected[2][3][3] = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
                                       {{255, 255, 255}, {0, 0, 0}, {128, 128, 128}}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const uint8_t* p = picture.Pixel(x, y);
            EXPECT_EQ(p[0], expected[y][x][0]) << x << "," << y;
            EXPECT_EQ(p[1], expected[y][x][1]) << x << "," << y;
            EXPECT_EQ(p[2], expected[y][x][2]) << x << "," << y;
            EXPECT_EQ(p[3], 255);
        }
}

TEST(PictureFile, TransparentPixelsKeepTheirColourAndBecomeOpaque)
{
    CRgbaPicture picture;
    ASSERT_EQ(LoadPictureFile(Fixture("picture-alpha-2x1.png"), picture), PICTURE_FILE_OK);
    const uint8_t* p = picture.Pixel(1, 0);
    EXPECT_EQ(p[0], 200);
    EXPECT_EQ(p[1], 100);
    EXPECT_EQ(p[2], 50);
    EXPECT_EQ(p[3], 255);
}

TEST(PictureFile, BadFilesGiveTheirErrorCodes)
{
    struct Case {
        const char* file;
        int code;
    } cases[] = {
        {"no-such-picture.png", IMAGE_ERROR_NOT_FOUND},
        {"not-a-picture.png", IMAGE_ERROR_FORMAT},
        // 400 million pixels announced: refused from the header, nothing decoded.
        {"picture-huge-header.png", IMAGE_ERROR_FORMAT},
        {"picture-truncated.png", IMAGE_ERROR_READ},
        // 47 bytes announcing 48 million pixels: seconds of decoding, refused from the header.
        {"slow-decode.gif", IMAGE_ERROR_FORMAT},
    };
    for (const Case& c : cases) {
        CRgbaPicture picture(1, 1);
        EXPECT_EQ(LoadPictureFile(Fixture(c.file), picture), c.code) << c.file;
    }
    int w = 0, h = 0;
    EXPECT_EQ(ReadPictureFileInfo(Fixture("picture-huge-header.png"), w, h), PICTURE_FILE_OK);
    EXPECT_EQ(w, 20000);
    EXPECT_EQ(h, 20000);
}

// Held in memory, the same GIF made the loader decode it whole before refusing it.
TEST(PictureFile, PicturesAnnouncingFarMorePixelsThanTheirBytesHoldAreRefused)
{
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(Fixture("slow-decode.gif"), bytes));
    CRgbaPicture picture;
    EXPECT_EQ(DecodePictureBytes({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}, picture),
              IMAGE_ERROR_FORMAT);

    struct Case {
        int64_t width, height;
        uint64_t bytes;
        bool accepted;
    } cases[] = {
        {1, 1, 0, true},
        {2048, 2048, 1, true},                          // small pictures whatever their bytes
        {2048, 2049, 4096, false},
        {2048, 2049, 4098, true},
        {3847, 12539, 47, false},                       // the GIF above
        {3847, 12539, 3 << 20, true},
        {10000, 10000, 100000000, true},                // the largest picture
        {10000, 10001, 100000000, false},
        {0, 5, 100, false},
        {-5, -5, 100, false},
        {INT64_MAX, INT64_MAX, UINT64_MAX, false},      // no overflow on the way
        {1, INT64_MAX, UINT64_MAX, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPictureSizeAccepted(c.width, c.height, c.bytes), c.accepted)
            << c.width << " x " << c.height << ", " << c.bytes << " bytes";
}

// A GIF's codes expand far more than other formats': one of 48 KB announcing 48 million
// pixels passes the general guard, yet decoding it holds the caller for seconds.
TEST(PictureFile, AGifOfFewBytesPerPixelIsRefusedFromItsHeader)
{
    EXPECT_TRUE(IsPictureSizeAccepted(3847, 12539, 48 << 10));
    EXPECT_FALSE(IsPictureSizeAccepted(3847, 12539, 48 << 10, kMaxGifPixelsPerFileByte));
    EXPECT_TRUE(IsPictureSizeAccepted(3847, 12539, 1 << 20, kMaxGifPixelsPerFileByte));
    EXPECT_TRUE(IsPictureSizeAccepted(2048, 2048, 1, kMaxGifPixelsPerFileByte));

    // Screen and picture of 3847 x 12539, then 48 KB of code blocks.
    std::string gif = "GIF89a";
    const auto word = [&gif](int value) {
        gif += char(value & 0xFF);
        gif += char(value >> 8);
    };
    word(3847);
    word(12539);
    gif += std::string("\x80\x00\x00", 3) + std::string(6, '\0');   // two-colour table
    gif += ',';
    word(0);
    word(0);
    word(3847);
    word(12539);
    gif += '\0';
    gif += '\x02';
    while (gif.size() < (48u << 10)) {
        gif += '\xFF';
        gif += std::string(255, '\x55');
    }
    gif += std::string("\x00;", 2);
    const wxString path = wxString::FromUTF8(testsupport::MakeTempDir("gif")) + "/tall.gif";
    ASSERT_TRUE(WriteFileAtomically(path, gif));
    CRgbaPicture picture;
    EXPECT_EQ(LoadPictureFile(path, picture), IMAGE_ERROR_FORMAT);
    EXPECT_EQ(DecodePictureBytes({reinterpret_cast<const unsigned char*>(gif.data()), gif.size()}, picture),
              IMAGE_ERROR_FORMAT);
}

TEST(PictureFile, JpegRoundTripIsCloseAndLeavesNoTemporaryFile)
{
    const std::string dir = testsupport::MakeTempDir("jpeg");
    const wxString path = wxString::FromUTF8(dir) + "/@0";
    CRgbaPicture picture(16, 8, 40, 160, 220);
    ASSERT_EQ(SavePictureJpeg(path, picture), PICTURE_FILE_OK);
    CRgbaPicture back;
    ASSERT_EQ(LoadPictureFile(path, back), PICTURE_FILE_OK);
    ASSERT_EQ(back.GetWidth(), 16);
    ASSERT_EQ(back.GetHeight(), 8);
    const uint8_t* p = back.Pixel(5, 5);
    EXPECT_NEAR(p[0], 40, 3);
    EXPECT_NEAR(p[1], 160, 3);
    EXPECT_NEAR(p[2], 220, 3);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
    EXPECT_NE(SavePictureJpeg(wxString::FromUTF8(dir) + "/missing-folder/@0", picture), PICTURE_FILE_OK);
}

TEST(PictureFile, APictureChangedOnDiskIsReadAgain)
{
    // Each way the file can change under the same name: saved over through a rename,
    // rewritten in place with the same size, or removed.
    const std::string dir = testsupport::MakeTempDir("reread");
    const wxString path = wxString::FromUTF8(dir) + "/still.jpg";
    const std::filesystem::path file(path.utf8_string());
    ASSERT_EQ(SavePictureJpeg(path, CRgbaPicture(64, 32, 200, 10, 10)), PICTURE_FILE_OK);
    CRgbaPicture first;
    ASSERT_EQ(LoadPictureFile(path, first), PICTURE_FILE_OK);
    CRgbaPicture again;
    ASSERT_EQ(LoadPictureFile(path, again), PICTURE_FILE_OK);
    EXPECT_EQ(again.Pixels(), first.Pixels());

    ASSERT_EQ(SavePictureJpeg(path, CRgbaPicture(64, 32, 10, 200, 10)), PICTURE_FILE_OK);
    ASSERT_EQ(LoadPictureFile(path, again), PICTURE_FILE_OK);
    EXPECT_NEAR(again.Pixel(3, 3)[1], 200, 3) << "saved through a rename";

    // In place, same size: copy another picture's bytes over the file's own.
    const wxString other = wxString::FromUTF8(dir) + "/other.jpg";
    ASSERT_EQ(SavePictureJpeg(other, CRgbaPicture(64, 32, 10, 10, 200)), PICTURE_FILE_OK);
    std::filesystem::copy_file(other.utf8_string(), file, std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(LoadPictureFile(path, again), PICTURE_FILE_OK);
    EXPECT_NEAR(again.Pixel(3, 3)[2], 200, 3) << "rewritten in place";

    std::filesystem::remove(file);
    EXPECT_NE(LoadPictureFile(path, again), PICTURE_FILE_OK) << "removed";
}

// A large picture asked for on the window's thread decodes on a thread of its own: the
// load waits no longer than its limit and says the picture is on its way (no error); the
// decode's end is told, and the next load takes the picture. A load whose picture is
// kept, or one given time, answers with the picture itself.
TEST(PictureFile, ALargePictureDecodesOffTheWindowsThreadWithinATimeLimit)
{
    const std::string dir = testsupport::MakeTempDir("large");
    CRgbaPicture big(2100, 2100, 90, 120, 150);
    for (size_t i = 0; i < big.Pixels().size(); i += 97)
        big.Pixels()[i] = uint8_t(i);
    const wxString hall = wxString::FromUTF8(dir) + "/hall.jpg";
    const wxString choir = wxString::FromUTF8(dir) + "/choir.jpg";
    ASSERT_EQ(SavePictureJpeg(hall, big), PICTURE_FILE_OK);
    ASSERT_EQ(SavePictureJpeg(choir, big), PICTURE_FILE_OK);
    std::mutex lock;
    std::condition_variable told;
    std::vector<wxString> decoded;
    SetPictureDecodedHandler([&](const wxString& path) {
        {
            std::lock_guard guard(lock);
            decoded.push_back(path);
        }
        told.notify_all();
    });

    SetPictureDecodeWait(std::chrono::milliseconds(0));
    CRgbaPicture picture;
    EXPECT_EQ(LoadPictureFile(hall, picture), PICTURE_FILE_PENDING);
    EXPECT_EQ(picture.GetWidth(), 0);
    {
        std::unique_lock wait(lock);
        ASSERT_TRUE(told.wait_for(wait, std::chrono::seconds(60), [&] { return !decoded.empty(); }));
    }
    EXPECT_EQ(decoded, std::vector<wxString>{hall});
    ASSERT_EQ(LoadPictureFile(hall, picture), PICTURE_FILE_OK);
    EXPECT_EQ(picture.GetWidth(), 2100);
    EXPECT_EQ(picture.GetHeight(), 2100);

    // A picture whose result is kept (a thumbnail) waits for its decode however long.
    {
        CUnhurriedPictureDecode unhurried;
        CRgbaPicture kept;
        EXPECT_EQ(LoadPictureFile(choir, kept), PICTURE_FILE_OK);
        EXPECT_EQ(kept.GetWidth(), 2100);
    }
    const wxString organ = wxString::FromUTF8(dir) + "/organ.jpg";
    ASSERT_EQ(SavePictureJpeg(organ, big), PICTURE_FILE_OK);
    SetPictureDecodeWait(std::chrono::seconds(60));
    CRgbaPicture second;
    EXPECT_EQ(LoadPictureFile(organ, second), PICTURE_FILE_OK);
    EXPECT_EQ(second.GetWidth(), 2100);
    SetPictureDecodedHandler(nullptr);
    SetPictureDecodeWait(std::chrono::milliseconds(kPictureDecodeWaitMs));
}

TEST(PlaceholderPictures, EveryIdLoadsAtItsSize)
{
    struct Case {
        int id;
        int width;
        int height;
    } cases[] = {{232, 640, 480}, {233, 640, 480}, {234, 640, 480}, {235, 640, 480}, {533, 640, 480},
                 {1018, 240, 180}, {2102, 640, 480}, {2105, 640, 480}, {2120, 640, 480}, {2121, 640, 480}};
    for (const Case& c : cases) {
        CRgbaPicture picture;
        ASSERT_TRUE(LoadPlaceholderPicture(c.id, picture)) << c.id;
        EXPECT_EQ(picture.GetWidth(), c.width) << c.id;
        EXPECT_EQ(picture.GetHeight(), c.height) << c.id;
        EXPECT_EQ(picture.Pixel(0, 0)[3], 255);
    }
    CRgbaPicture none(2, 2, 9, 9, 9);
    EXPECT_FALSE(LoadPlaceholderPicture(-1, none));
    EXPECT_FALSE(LoadPlaceholderPicture(1, none));
}

} // namespace

// Vector pictures are drawn by a separate program under a time and memory limit. The
// drawer found on the search path is wrapped so that it records the limits it was started
// under: a small picture arrives whole, from a file and from bytes; one of nested uses that
// would take seconds and half a gigabyte here is refused by those limits, and one whose
// drawer stalls without spending processor time is stopped and refused as well.
TEST(PictureFile, VectorPicturesAreDrawnUnderALimit)
{
    const std::string real = FindProgramOnSearchPath("rsvg-convert");
    ASSERT_FALSE(real.empty()) << "rsvg-convert is needed";
    const std::string folder = testsupport::MakeTempDir("drawer");
    const std::string log = folder + "/limits";
    {
        std::ofstream script(folder + "/rsvg-convert");
        script << "#!/bin/sh\n"
               << "echo \"$(ulimit -v) $(ulimit -t)\" >> '" << log << "'\n"
               << "for last; do :; done\n"
               << "if grep -q stall-here \"$last\"; then exec sleep 60; fi\n"
               << "exec '" << real << "' \"$@\"\n";
    }
    std::filesystem::permissions(folder + "/rsvg-convert", std::filesystem::perms::owner_all);
    // The drawer is looked up once per process: this must be the first vector picture here.
    ::setenv("PATH", (folder + ":" + std::getenv("PATH")).c_str(), 1);
    const std::string stalling = folder + "/stall.svg";
    std::ofstream(stalling) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"2\">"
                               "<!-- stall-here --><rect width=\"4\" height=\"2\" fill=\"red\"/></svg>\n";

    CRgbaPicture picture;
    ASSERT_EQ(LoadPictureFile(Fixture("picture-red-4x2.svg"), picture), PICTURE_FILE_OK);
    EXPECT_EQ(picture.GetWidth(), 4);
    EXPECT_EQ(picture.GetHeight(), 2);
    EXPECT_EQ(picture.Pixel(3, 1)[0], 255);
    EXPECT_EQ(picture.Pixel(3, 1)[1], 0);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(Fixture("picture-red-4x2.svg"), bytes));
    CRgbaPicture fromBytes;
    ASSERT_EQ(DecodePictureBytes({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}, fromBytes),
              PICTURE_FILE_OK);
    EXPECT_EQ(fromBytes.GetWidth(), 4);

    const wxString refused[] = {Fixture("nested-uses.svg"), wxString::FromUTF8(stalling)};
    for (const wxString& file : refused)
        for (bool inMemory : {false, true}) {
            CRgbaPicture drawn;
            int code = 0;
            if (inMemory) {
                ASSERT_TRUE(ReadWholeFile(file, bytes));
                code = DecodePictureBytes({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}, drawn);
            } else {
                code = LoadPictureFile(file, drawn);
            }
            EXPECT_NE(code, PICTURE_FILE_OK) << file << " " << inMemory;
            EXPECT_EQ(drawn.GetWidth(), 0) << file << " " << inMemory;
        }

    // Its size too is that of its drawing: the header of one of nested uses is not laid out here.
    int width = 0;
    int height = 0;
    EXPECT_EQ(ReadPictureFileInfo(Fixture("picture-red-4x2.svg"), width, height), PICTURE_FILE_OK);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 2);
    EXPECT_NE(ReadPictureFileInfo(Fixture("nested-uses.svg"), width, height), PICTURE_FILE_OK);

    // Every drawing ran under 512 MB of address space and 2 s of processor time.
    std::ifstream limits(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(limits, line);)
        lines.push_back(line);
    EXPECT_EQ(lines, std::vector<std::string>(8, "524288 2"));
}
