/*
 * Checks the helpers behind Flash cues against real files: thumbnail keys, the copy made for the
 * still, the facts read from a movie's header and the player's folder. HandMadeSwf builds small
 * movies in memory, which are written to a temporary folder and read back through the helpers by
 * path. The player folder is a setting shared by the whole program, so the test that sets it also
 * clears it.
 */
#include "media/FlashCues.h"
#include "testsupport/HandMadeSwf.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <wx/file.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

void WriteAll(const fs::path& path, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything reads it.
    std::ofstream(path, std::ios::binary) << bytes;
}

wxString PathText(const fs::path& path)
{
    return wxString::FromUTF8(path.string());
}

TEST(FlashCues, KeysAndTheSilentCopy)
{
    // The second argument does not appear as it is: 3 gives the ending 1, and 0 gives 0.
    EXPECT_EQ(FlashThumbnailKey(25, 3), "25_1");
    EXPECT_EQ(FlashThumbnailKey(-1, 0), "-1_0");
    const fs::path root = testsupport::MakeTempDir("swf");
    const std::string movie = testsupport::HandMadeSwf(64, 48, 12, {{255, 0, 0}, {0, 255, 0}});
    WriteAll(root / "movie.swf", movie);
    // The still's player plays the copy without sound, so the copy is the movie itself.
    const wxString out = PathText(root / "copy.swf");
    EXPECT_EQ(MakeSilentFlashCopy(PathText(root / "movie.swf"), out), 1);
    std::ifstream copied(root / "copy.swf", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), movie);
    // A missing source answers 0 and must not leave an empty target file behind.
    EXPECT_EQ(MakeSilentFlashCopy(PathText(root / "missing.swf"), PathText(root / "none.swf")), 0);
    EXPECT_FALSE(wxFile::Exists(PathText(root / "none.swf")));
}

// The header's frames, rate and stage size, plain and compressed, and files that are
// no movie (or whose header is cut short) read as nothing.
TEST(FlashCues, MovieHeaders)
{
    const fs::path root = testsupport::MakeTempDir("swfheaders");
    struct Case {
        const char* name;
        std::string bytes;
        bool readable;
        int frames;
        double rate;
        int width, height;
    };
    const std::vector<std::array<uint8_t, 3>> five(5, {10, 20, 30});
    const std::string plain = testsupport::HandMadeSwf(320, 240, 2, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}});
    // The broken cases each fail differently: ten bytes end inside the header, the PNG has a
    // foreign signature, and the "ZWS" file is a good movie with only its three signature letters
    // changed.
    const Case cases[] = {
        {"plain.swf", plain, true, 3, 2.0, 320, 240},
        {"packed.swf", testsupport::HandMadeSwf(800, 600, 12.5, five, true), true, 5, 12.5, 800, 600},
        {"wide.swf", testsupport::HandMadeSwf(1920, 1080, 30, five), true, 5, 30.0, 1920, 1080},
        {"cut.swf", plain.substr(0, 10), false, 0, 0, 0, 0},
        {"picture.swf", "\x89PNG\r\n\x1a\n0000000000000000", false, 0, 0, 0, 0},
        {"lzma.swf", "ZWS" + plain.substr(3), false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(root / c.name, c.bytes);
        // A fresh record for each case, so the zeros expected of unreadable files also show that a
        // failed read fills in nothing.
        FlashMovieInfo info;
        ASSERT_EQ(ReadFlashMovieInfo(PathText(root / c.name), info), c.readable);
        EXPECT_EQ(info.frames, c.frames);
        EXPECT_DOUBLE_EQ(info.frameRate, c.rate);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
    }
    FlashMovieInfo none;
    EXPECT_FALSE(ReadFlashMovieInfo(PathText(root / "absent.swf"), none));
}

TEST(FlashCues, PlayerFolderOnlyWithThePlayer)
{
    const fs::path root = testsupport::MakeTempDir("flashplayer");
    SetFlashPlayerFolder(PathText(root));
    EXPECT_TRUE(FlashPlayerFolder().empty());
    // The folder is set before the player exists and is reported only once ruffle.js is there, so
    // the file is looked for on each call.
    WriteAll(root / "ruffle.js", "//");
    EXPECT_EQ(FlashPlayerFolder(), PathText(root));
    SetFlashPlayerFolder(wxString());
}

} // namespace
