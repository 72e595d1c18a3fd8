// --prepare-settings lays out the user data folder as an installer would, so that the
// first start finds it complete; a second run keeps what is there.
#include "app/UserDataFolder.h"
#include "app/tests/ChildProcess.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {
namespace fs = std::filesystem;

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST(PrepareUserDataFolder, AFirstStartFindsTheFolderComplete)
{
    ASSERT_TRUE(fs::exists(testchild::ProgramPath())) << "build the cantivo target first";
    const std::string root = testsupport::MakeTempDir("prepare");
    const std::string common = root + "/common";
    const std::string documents = root + "/public/Documents";
    fs::create_directories(documents);
    const auto env = testchild::Environment({{"CANTIVO_COMMON_APPDATA", common.c_str()},
                                             {"CANTIVO_PUBLIC_DOCUMENTS", documents.c_str()},
                                             {"CANTIVO_PREPARE_BIBLE_BOOKS", nullptr},   // the whole Bible
                                             {"DISPLAY", nullptr},
                                             {"WAYLAND_DISPLAY", nullptr}});
    auto r = testchild::Run({"--prepare-settings"}, env, std::chrono::seconds(100));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");

    const fs::path folder = fs::path(root) / "public/My Canta";
    CMyCantaContents contents;
    contents.Scan(wxString::FromUTF8(folder.string()));
    EXPECT_EQ(contents.SongLibrary, 1);
    EXPECT_GE(contents.Dictionaries, 1);
    EXPECT_GE(contents.CueTemplates, 1);
    EXPECT_FALSE(contents.ReadOnly);
    // The KJV of Debian's sword-text-kjv, converted (scripts/packages.txt installs it).
    EXPECT_EQ(contents.BibleLibraries, 1);
    EXPECT_TRUE(contents.IsComplete());
    EXPECT_FALSE(UserDataFolderNeedsChoice(contents, false));

    // Links to the system's dictionaries, and the three pictures as JPEG files.
    EXPECT_TRUE(fs::is_symlink(folder / "V4/Plugins/Dictionaries/en_US.dic"));
    for (const char* picture : {"CVv4Logo.jpg", "Black.jpg", "ColorBar.jpg"}) {
        const std::string bytes = Read(folder / "Cantable Library/Velmora/Graphics" / picture);
        ASSERT_GT(bytes.size(), 2u) << picture;
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF) << picture;
        EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8) << picture;
    }
    for (const char* sub : {"V4/Song Library/Backup", "V4/User Settings", "Cantable Library/Bookbacks",
                            "Cantable Library/Velmora/Sounds", "Cantable Library/Velmora/Videos"})
        EXPECT_TRUE(fs::is_directory(folder / sub)) << sub;

    // A second run leaves the user's files as they are.
    const fs::path logo = folder / "Cantable Library/Velmora/Graphics/CVv4Logo.jpg";
    std::ofstream(logo, std::ios::trunc) << "the church's own logo";
    const std::string library = Read(folder / "V4/Song Library/Songs4.db");
    r = testchild::Run({"--prepare-settings"}, env, std::chrono::seconds(100));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Read(logo), "the church's own logo");
    EXPECT_EQ(Read(folder / "V4/Song Library/Songs4.db"), library);
}
