/*
 * Checks how a path or file is sorted into a media kind: by its name, by its first bytes, by what
 * a container holds, or by probing its streams. Small builders compose pictures, archives and
 * documents in memory, and the test fixture writes them to a temporary folder under names chosen
 * to agree with the content or not. GetMediaType gives the flag for a file, and MediaTypeToCueType
 * turns that flag into the type of cue. The later tests go on to the cue itself, whose source
 * takes its kind and size from the file. Clips with real streams come from gst-launch-1.0, which
 * must be on the search path with the plugins named in the pipelines.
 */
#include "media/CaptureDevices.h"
#include "base/GlobalHelpers.h"
#include "media/MediaClassification.h"
#include "media/MediaData.h"
#include "media/MediaEnvironment.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <fstream>

// POSIX leaves this declaration to the program. It is handed to the child so that it runs with the
// environment of the test.
extern char** environ;

namespace {

// Runs a program with an argument vector (no shell); true when it exits with 0.
bool Run(const std::vector<std::string>& args)
{
    // The pointers refer to the strings of the caller, which outlive the call. The cast is needed
    // because the spawn function takes non-const pointers, though it doesn't change the text.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    // The null pointer marks the end of the argument list, as the child gets no count from here.
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The call returns an error number directly, so anything but 0 means that no child was started
    // and there is nothing to wait for.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    // A child ended by a signal has no exit status, so WIFEXITED is asked first and such an end
    // counts as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// gst-launch-1.0 with the pipeline given as separate words.
bool Encode(const std::vector<std::string>& pipeline)
{
    // Without a shell the "!" between elements is an ordinary argument and needs no quoting.
    std::vector<std::string> args = {"gst-launch-1.0", "-q", "-e"};
    args.insert(args.end(), pipeline.begin(), pipeline.end());
    return Run(args);
}

// The length is passed along, so zero bytes inside the data are written too. The temporary stream
// closes at the end of the statement, and the file is complete when the function returns.
void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Low byte first: 320 is 0x0140 and becomes 40 01. The braces make a string of exactly two
// characters, even when one of them is zero.
std::string Le16(unsigned v) { return std::string{char(v & 0xFF), char(v >> 8 & 0xFF)}; }
// Low half first, so 54 becomes 36 00 00 00.
std::string Le32(unsigned v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// A GIF of the given size with `frames` 1x1 image blocks.
std::string MakeGif(int frames)
{
    // Literals that contain zero bytes are given with their length, since a plain literal would
    // end at the first zero. This head takes 19 bytes, the loop extension another 19 and each
    // frame 23.
    std::string gif = "GIF89a" + Le16(16) + Le16(8) + std::string("\x80\x00\x00", 3) + std::string(6, '\0');
    gif += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);   // loop extension
    for (int i = 0; i < frames; ++i) {
        gif += std::string("\x21\xF9\x04\x04\x0A\x00\x00\x00", 8);             // frame delay
        gif += "\x2C" + Le16(0) + Le16(0) + Le16(1) + Le16(1) + std::string(1, '\0');
        gif += std::string("\x02\x02\x44\x01\x00", 5);                         // LZW data
    }
    gif += "\x3B";
    return gif;
}

std::string MakePng(unsigned width, unsigned height)
{
    // PNG stores its numbers high byte first, so the little-endian helpers don't serve here.
    auto be32 = [](unsigned v) {
        return std::string{char(v >> 24), char(v >> 16 & 0xFF), char(v >> 8 & 0xFF), char(v & 0xFF)};
    };
    // Signature and header chunk only, 33 bytes. The chunk's length of 13 covers two sizes of four
    // bytes and five more bytes; its checksum is left at zero and no pixels follow.
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(width) + be32(height) +
           std::string("\x08\x02\x00\x00\x00", 5) + be32(0);
}

std::string MakeBmp(int width, int height)
{
    // The headers take 14 and 40 bytes, which gives the pixel offset of 54. A negative height,
    // which in a BMP means rows stored from the top down, goes through the unsigned cast with its
    // bits unchanged.
    return "BM" + Le32(54 + 4) + Le32(0) + Le32(54) + Le32(40) + Le32(unsigned(width)) + Le32(unsigned(height)) +
           Le16(1) + Le16(24) + std::string(24, '\0') + std::string(4, '\0');
}

// A little-endian TIFF with `pages` directories of 3x2 pictures.
std::string MakeTiff(int pages)
{
    std::string tiff = "II*" + std::string(1, '\0') + Le32(8);
    for (int p = 0; p < pages; ++p) {
        // At this point the size of the string is where the current directory starts. A directory
        // takes 2 bytes for the count, two entries of 12 and 4 for the link, 30 together: the
        // first lies at 8 and links to 38. The last one links to 0, which ends the chain.
        const unsigned next = p + 1 < pages ? unsigned(tiff.size() + 2 + 2 * 12 + 4) : 0;
        tiff += Le16(2);
        // Tag 256 is the width and 257 the height. Each value is a 16-bit number in a field of
        // four bytes, so two zero bytes fill it up.
        tiff += Le16(256) + Le16(3) + Le32(1) + Le16(3) + Le16(0);
        tiff += Le16(257) + Le16(3) + Le32(1) + Le16(2) + Le16(0);
        tiff += Le32(next);
    }
    return tiff;
}

// A zip archive with stored (uncompressed) members.
std::string MakeStoredZip(const std::vector<std::pair<std::string, std::string>>& members)
{
    // The central directory is gathered beside the members and appended after them, because it
    // lists where each one starts.
    std::string out, central;
    for (const auto& [name, data] : members) {
        // Taken before the member is appended, so it points at the member's local header.
        const unsigned offset = unsigned(out.size());
        // The run of fields that the local header and the central entry have in common. Stored
        // data has the same size packed and unpacked, hence the size twice.
        const std::string common = Le16(20) + Le16(0) + Le16(0) + Le16(0) + Le16(0) + Le32(0) +
                                   Le32(unsigned(data.size())) + Le32(unsigned(data.size())) +
                                   Le16(unsigned(name.size())) + Le16(0);
        out += "PK\x03\x04" + common + name + data;
        central += "PK\x01\x02" + Le16(20) + common + Le16(0) + Le16(0) + Le16(0) + Le32(0) + Le32(offset) + name;
    }
    const unsigned centralOffset = unsigned(out.size());
    out += central;
    // The end record holds the member count twice, for this disk and for the whole archive, then
    // the size and position of the central directory.
    out += "PK\x05\x06" + Le16(0) + Le16(0) + Le16(unsigned(members.size())) + Le16(unsigned(members.size())) +
           Le32(unsigned(central.size())) + Le32(centralOffset) + Le16(0);
    return out;
}

// Gives a test a folder to put files in. File() writes the content and returns the path, so a test
// can pair any name with any bytes.
class Classification : public ::testing::Test {
protected:
    void SetUp() override { dir = testsupport::MakeTempDir("classify"); }
    wxString File(const std::string& name, const std::string& bytes)
    {
        Write(dir + "/" + name, bytes);
        return wxString::FromUTF8(dir + "/" + name);
    }
    // Names a path in the folder without creating anything, for the cases where the file must be
    // missing.
    wxString PathOf(const std::string& name) const { return wxString::FromUTF8(dir + "/" + name); }
    std::string dir;
};

} // namespace

// None of these paths is created, so the answer has to come from the name alone. A cue type of
// -100 stands for a flag that makes no cue.
TEST(MediaClassificationNames, KnownExtensionsNeedNoFile)
{
    struct Case { const char* path; int32_t flag; int cueType; };
    const Case cases[] = {
        {"song.MP3", kMediaSound, 4},    {"clip.avi", kMediaVideo, 3},   {"deck.pptx", kMediaPowerPointZip, 9},
        {"page.HTML", kMediaWeb, 13},    {"setup.exe", kMediaNotMedia, -100}, {"a.b.JPG", kMediaImage, 2},
        {"notes.txt", kMediaText, 0},    {"movie.swf", kMediaFlash, 8},  {"paper.pdf", kMediaPdf, 17},
        {"", kMediaNone, -100},          {"E:\\VIDEO_TS\\MOVIE", kMediaVideo, 3}, {"*Camera", kMediaVideo, 3},
    };
    for (const Case& c : cases) {
        const int32_t flag = GetMediaType(wxString::FromUTF8(c.path), false);
        EXPECT_EQ(flag, c.flag) << c.path;
        EXPECT_EQ(MediaTypeToCueType(flag), c.cueType) << c.path;
    }
    EXPECT_EQ(MediaTypeToCueType(kMediaPowerPoint), 9);
    EXPECT_EQ(MediaTypeToCueType(kMediaScript), -100);
    // The second argument decides whether scripts count: the same path is a script with true and
    // no media with false.
    EXPECT_EQ(GetMediaType(wxS("/x/show.cvk"), true), kMediaScript);
    EXPECT_EQ(GetMediaType(wxS("/x/show.cvk"), false), kMediaNotMedia);
    EXPECT_EQ(GetMediaType(wxS("/x/old.cvm"), true), kMediaScript);

    EXPECT_TRUE(HasExtension(wxS("a.b.JPG"), wxS("jpg")));
    EXPECT_FALSE(HasExtension(wxS("noext"), wxS("jpg")));
    EXPECT_TRUE(IsRtfText(wxS("{\\rtf1\\ansi}")));
    EXPECT_FALSE(IsRtfText(wxS("{\\RTF1")));

    // A name on the list of present devices is a video source, whatever its case. The list
    // outlives the call, so it is emptied again before the test goes on.
    SetPresentCaptureDevices({wxS("USB Camera")});
    EXPECT_EQ(GetMediaType(wxS("usb camera"), false), kMediaVideo);
    SetPresentCaptureDevices({});
    // Commas and semicolons both separate patterns; the "*." and the blanks are dropped and the
    // rest is put in lower case.
    EXPECT_EQ(ParseExtensionPatterns(wxS("*.mid, *.RMI;*.kar")), (std::vector<wxString>{"mid", "rmi", "kar"}));
}

// Here the leading bytes decide. An empty file counts as text, and HTML under a foreign name is
// text rather than a web page. Unrecognised words give the same answer as a file that doesn't
// exist.
TEST_F(Classification, ContentDecidesForUnknownNames)
{
    EXPECT_EQ(GetMediaType(File("data.bin", "%PDF-1.4\n%%EOF\n"), false), kMediaPdf);
    EXPECT_EQ(GetMediaType(File("notes.xyz", ""), false), kMediaText);
    EXPECT_EQ(GetMediaType(File("movie.xyz", "CWS\x09garbage"), false), kMediaFlash);
    EXPECT_EQ(GetMediaType(File("page.dat", "<html><body></body></html>"), false), kMediaText);
    EXPECT_EQ(GetMediaType(File("conf.dat", "<?xml version='1.0'?><a/>"), false), kMediaNotMedia);
    EXPECT_EQ(GetMediaType(File("random.dat", "just some words here"), false), kMediaNone);
    EXPECT_EQ(GetMediaType(PathOf("absent.dat"), false), kMediaNone);

    // deck.ppt is a zip-based show when it begins with PK.
    EXPECT_EQ(GetMediaType(File("deck.ppt", "PK\x03\x04rest"), false), kMediaPowerPointZip);
    EXPECT_EQ(GetMediaType(File("old.ppt", std::string("\xD0\xCF\x11\xE0", 4)), false), kMediaPowerPoint);
    // With no file to look into, the extension alone gives the older kind.
    EXPECT_EQ(GetMediaType(PathOf("missing.ppt"), false), kMediaPowerPoint);
}

// A GIF with several frames is classed as video, while a TIFF with several pages stays an image.
// The bitmap with height -2 must be reported as 2 high.
TEST_F(Classification, PicturesByHeader)
{
    struct Case { const char* name; std::string bytes; ImageFormat format; int width, height, pages; int32_t flag; };
    const Case cases[] = {
        {"still.gif", MakeGif(1), ImageFormat::Gif, 16, 8, 1, kMediaImage},
        {"anim.gif", MakeGif(3), ImageFormat::Gif, 16, 8, 3, kMediaVideo},
        {"anim.pic", MakeGif(2), ImageFormat::Gif, 16, 8, 2, kMediaVideo},
        {"dot.pic", MakePng(7, 5), ImageFormat::Png, 7, 5, 1, kMediaImage},
        {"dot.bmp", MakeBmp(3, -2), ImageFormat::Bmp, 3, 2, 1, kMediaImage},
        {"scan.img", MakeTiff(2), ImageFormat::Tiff, 3, 2, 2, kMediaImage},
    };
    for (const Case& c : cases) {
        const wxString path = File(c.name, c.bytes);
        ImageFileInfo info;
        ASSERT_TRUE(ReadImageFileInfo(path, info)) << c.name;
        EXPECT_EQ(info.Format, c.format) << c.name;
        EXPECT_EQ(info.Width, c.width) << c.name;
        EXPECT_EQ(info.Height, c.height) << c.name;
        EXPECT_EQ(info.Pages, c.pages) << c.name;
        EXPECT_EQ(GetMediaType(path, false), c.flag) << c.name;
    }
    // Damaged headers are no pictures, and never read past the data.
    ImageFileInfo info;
    // Thirty bytes hold the 19 of the head and 11 of the loop extension, so the cut falls before
    // the first frame. The size is already known by then, and the read succeeds.
    const std::string truncated = MakeGif(2).substr(0, 30);
    EXPECT_TRUE(ReadImageInfoFromBytes(reinterpret_cast<const uint8_t*>(truncated.data()), truncated.size(), info));
    // A directory at offset 8 with no entries and a link back to 8, itself. The reader has to stop
    // instead of following the circle, and counts one page.
    std::string loopTiff = "II*" + std::string(1, '\0') + Le32(8) + Le16(0) + Le32(8);
    EXPECT_TRUE(ReadImageInfoFromBytes(reinterpret_cast<const uint8_t*>(loopTiff.data()), loopTiff.size(), info));
    EXPECT_EQ(info.Pages, 1);
    // Three bytes start a JPEG but carry no size, so this one is refused.
    EXPECT_FALSE(ReadImageInfoFromBytes(reinterpret_cast<const uint8_t*>("\xFF\xD8\xFF"), 3, info));
}

TEST_F(Classification, OfficeDocumentsByContent)
{
    // The names .bin and .pak below say nothing of a presentation, so the archive's members have
    // to: a presentation part for one format, the mimetype member for the other. A zip without
    // either is no media.
    const std::string pptx = MakeStoredZip(
        {{"[Content_Types].xml",
          "<?xml version=\"1.0\"?><Types><Override PartName=\"/ppt/presentation.xml\" ContentType=\""
          "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml\"/></Types>"},
         {"ppt/presentation.xml", "<p:presentation/>"}});
    EXPECT_EQ(GetMediaType(File("show.bin", pptx), false), kMediaPowerPointZip);
    const std::string odp = MakeStoredZip({{"mimetype", "application/vnd.oasis.opendocument.presentation"}});
    EXPECT_EQ(GetMediaType(File("talk.odp", odp), false), kMediaPowerPointZip);
    const std::string otherZip = MakeStoredZip({{"readme.txt", "hello"}});
    EXPECT_EQ(GetMediaType(File("bundle.pak", otherZip), false), kMediaNone);

    // Puts a zero byte behind each character, which is UTF-16 for ASCII text: "Wo" becomes 57 00
    // 6F 00. Compound files keep the names of their streams in this form.
    auto utf16 = [](const std::string& s) {
        std::string out;
        for (char c : s)
            out += std::string{c, '\0'};
        return out;
    };
    // The signature and 500 zero bytes put the stream name at offset 508. There is no real
    // directory around it, so finding the name in the bytes must be enough to tell the three kinds
    // apart.
    const std::string ole = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(500, '\0');
    EXPECT_EQ(GetMediaType(File("old.show", ole + utf16("PowerPoint Document")), false), kMediaPowerPoint);
    EXPECT_EQ(GetMediaType(File("old.letter", ole + utf16("WordDocument")), false), kMediaText);
    EXPECT_EQ(GetMediaType(File("old.sheet", ole + utf16("Workbook")), false), kMediaNotMedia);
}

TEST_F(Classification, ClipsMadeWithTheEncoder)
{
    const std::string webm = dir + "/clip.webm";
    // Fifty frames at 25 a second last two seconds, the 2000 ms expected further down. The
    // assertion stops the test if encoding fails, as the later checks need the file.
    ASSERT_TRUE(Encode({"videotestsrc", "num-buffers=50", "!", "video/x-raw,width=320,height=240,framerate=25/1", "!",
                        "vp8enc", "deadline=1", "!", "webmmux", "!", "filesink", "location=" + webm}));
    const std::string wav = dir + "/tone.snd1";
    ASSERT_TRUE(Encode({"audiotestsrc", "num-buffers=20", "!", "audio/x-raw,rate=22050,channels=1", "!", "wavenc",
                        "!", "filesink", "location=" + wav}));
    const std::string jpeg = dir + "/frame.pic1";
    ASSERT_TRUE(Encode({"videotestsrc", "num-buffers=1", "!", "video/x-raw,width=64,height=48", "!", "jpegenc", "!",
                        "filesink", "location=" + jpeg}));

    EXPECT_EQ(GetMediaType(wxString::FromUTF8(webm), false), kMediaVideo);
    EXPECT_EQ(GetMediaType(wxString::FromUTF8(wav), false), kMediaSound);
    EXPECT_EQ(GetMediaType(wxString::FromUTF8(jpeg), false), kMediaImage);

    ImageFileInfo picture;
    ASSERT_TRUE(ReadImageFileInfo(wxString::FromUTF8(jpeg), picture));
    EXPECT_EQ(picture.Format, ImageFormat::Jpeg);
    EXPECT_EQ(picture.Width, 64);
    EXPECT_EQ(picture.Height, 48);

    // Starts with the opposite of what the first probe should give, so a probe that leaves it
    // alone would fail. The sound file then has to turn it back to true.
    bool soundOnly = true;
    EXPECT_TRUE(ProbeMediaFile(wxString::FromUTF8(webm), soundOnly));
    EXPECT_FALSE(soundOnly);
    EXPECT_TRUE(ProbeMediaFile(wxString::FromUTF8(wav), soundOnly));
    EXPECT_TRUE(soundOnly);
    EXPECT_FALSE(ProbeMediaFile(File("text.dat", "not a stream at all"), soundOnly));

    MediaStreamInfo info;
    ASSERT_TRUE(DiscoverMediaFile(wxString::FromUTF8(webm), info));
    EXPECT_NEAR(double(info.DurationMs), 2000.0, 100.0);
    EXPECT_EQ(info.Width, 320);

    // A video background of a cue takes the clip's length from the file.
    CMediaDataBG background;
    // The cue type passed in is 0, text, yet a video in its background makes the layer report type
    // 3, video.
    background.ApplySourceForCueType(0, wxString::FromUTF8(webm), kSourceFile, kLayerBackground);
    EXPECT_EQ(background.MediaTypeFlags, kMediaVideo);
    EXPECT_EQ(background.GetCueTypeForLayer(0, kLayerBackground), 3);
}

TEST(CaptureDevices, ListsWithoutDevicesAndNamesModels)
{
    // A machine without cameras lists none; with some, every name is non-empty.
    std::vector<wxString> video = {wxS("stale")}, audio;
    EnumerateCaptureDevices(video, true);
    EnumerateCaptureDevices(audio, false);
    for (const wxString& name : video)
        EXPECT_FALSE(name.empty());
    // The name put in beforehand must be gone: the list is replaced, not added to.
    EXPECT_TRUE(std::find(video.begin(), video.end(), wxS("stale")) == video.end());

    EXPECT_TRUE(IsLifeCamStudioDevice(wxS("Microsoft LifeCam Studio")));
    EXPECT_TRUE(IsLifeCamStudioDevice(wxS("Microsoft LifeCam Studio (2)")));
    // This comparison minds the case, unlike the lookup of present devices in GetMediaType.
    EXPECT_FALSE(IsLifeCamStudioDevice(wxS("microsoft lifecam studio")));
    EXPECT_TRUE(IsLogitechC910Device(wxS("Logitech HD Pro Webcam C910 (3)")));
    // A copy suffix needs a number in its brackets, and, as the last two checks show, a name in
    // front of it.
    EXPECT_FALSE(IsLogitechC910Device(wxS("Logitech HD Pro Webcam C910 (x)")));
    EXPECT_TRUE(IsSpecialCaptureDevice(wxS("Microsoft LifeCam Studio")));
    EXPECT_FALSE(HasCopyNumberSuffix(wxS("(2)")));
    EXPECT_TRUE(HasCopyNumberSuffix(wxS("a (2)")));
}

TEST_F(Classification, SourceOfAnImageCueIsProbed)
{
    const wxString png = File("photo.png", MakePng(64, 32));
    std::unique_ptr<CMainItem> item = CreateItemByCueType(2, false);
    auto* cue = dynamic_cast<CMediaItem*>(item.get());
    ASSERT_NE(cue, nullptr);
    // Set before the source, because the layout size expected below depends on it. An inch has
    // 1440 twips, so at 96 dpi a pixel is 15 twips, and 64 by 32 pixels become 960 by 480.
    SetMainOutputMetrics(1024, 768, 96, 96);
    cue->Background.LayoutType2 = 3;
    cue->Background.SetSource(png, kSourceFile, cue, kLayerBackground);
    EXPECT_EQ(cue->Background.MediaTypeFlags, kMediaImage);
    EXPECT_EQ(cue->Background.sizeX, 64);
    EXPECT_EQ(cue->Background.sizeY, 32);
    EXPECT_EQ(cue->Background.Layout.Width, 64 * 15);   // twips at 96 dpi
    EXPECT_EQ(cue->Background.Layout.Height, 32 * 15);
    EXPECT_TRUE(cue->Background.CheckSourceAvailable(cue, kLayerBackground, false));

    // A picture the header reader cannot read has no size.
    cue->Background.SetSource(File("broken.png", "not a png"), kSourceFile, cue, kLayerBackground);
    // The size of the earlier picture, 64 by 32, must not linger after the source has changed.
    EXPECT_EQ(cue->Background.sizeX, 0);
    EXPECT_EQ(cue->Background.sizeY, 0);
}
