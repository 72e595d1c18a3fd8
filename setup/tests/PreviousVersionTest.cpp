#include "setup/PreviousVersion.h"

#include "platform/Profile.h"
#include "setup/SetupAssistantHooks.h"
#include "setup/tests/SetupTestSupport.h"
#include "testsupport/PathText.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PreviousSettingsFile, TheMainEditionWinsOverArvexAndNoneGivesEmpty)
{
    const fs::path folder = testsupport::MakeTempDir("old");
    EXPECT_EQ(FindPreviousSettingsFile(PathText(folder)), "");
    setuptest::WriteFile(folder / "Cantivo 3 Arvex.ini", "[Options]\n");
    EXPECT_EQ(FindPreviousSettingsFile(PathText(folder)), PathText(folder / "Cantivo 3 Arvex.ini"));
    setuptest::WriteFile(folder / "Cantivo 3.ini", "[Options]\n");
    EXPECT_EQ(FindPreviousSettingsFile(PathText(folder)), PathText(folder / "Cantivo 3.ini"));
    EXPECT_EQ(FindPreviousSettingsFile(""), "");
}

TEST(PreviousSettingsFile, FoundInTheCommonDataFolderAndKeptOnceFound)
{
    ForgetPreviousSettingsPath();
    const fs::path common = std::getenv("CANTIVO_COMMON_APPDATA");
    const fs::path file = common / "Velmora/Cantivo/Cantivo 3.ini";
    fs::remove(file);
    EXPECT_FALSE(HasPreviousVersion());
    setuptest::WriteFile(file, "[User Info]\nCCLI_License=12345\n");
    EXPECT_TRUE(HasPreviousVersion());
    EXPECT_EQ(ReadPreviousSetting("User Info", "CCLI_License"), "12345");
    fs::rename(file, common / "moved.ini");
    EXPECT_EQ(GetPreviousSettingsPath(), PathText(file));   // kept for the process
    ForgetPreviousSettingsPath();
    EXPECT_FALSE(HasPreviousVersion());
}

TEST(PreviousVersionPath, DriveLettersStandForTheMountedVolumes)
{
    const fs::path volumes = testsupport::MakeTempDir("vol");
    fs::create_directories(volumes / "second/Bibles");
    const std::vector<wxString> mounts = {PathText(volumes / "first") + "/", PathText(volumes / "second") + "/"};
    EXPECT_EQ(ResolvePreviousVersionPath("D:\\Bibles", mounts), PathText(volumes / "second/Bibles"));
    EXPECT_EQ(ResolvePreviousVersionPath("C:\\Missing\\x.ini", mounts), PathText(volumes / "first/Missing/x.ini"));
    EXPECT_EQ(ResolvePreviousVersionPath("/home/a/b", mounts), "/home/a/b");
    EXPECT_EQ(ResolvePreviousVersionPath("", mounts), "");
}

TEST(FilePattern, QuestionMarkAndStarWithoutRegardToCase)
{
    const struct {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"KJV.mdb", "*.m?b", true},  {"web.MXB", "*.m?b", true},   {"a.mb", "*.m?b", false},
        {"a.mdbx", "*.m?b", false},  {"a.mdc", "*.m?b", false},    {"User.DIC", "*.dic", true},
        {"noext", "*.*", true},      {"Main.lex", "*.dic", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesFilePattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

struct CopyFixture : ::testing::Test {
    fs::path root = testsupport::MakeTempDir("copy");
    fs::path source = root / "old";
    fs::path target = root / "new";
};

TEST_F(CopyFixture, BiblePatternCopiesTheFolderAndOneLevelOfSubfoldersOnly)
{
    setuptest::WriteFile(source / "KJV.mdb", "kjv");
    setuptest::WriteFile(source / "web.MXB", "web");
    setuptest::WriteFile(source / "notes.txt", "x");
    setuptest::WriteFile(source / "Spanish/RV.mdb", "rv");
    setuptest::WriteFile(source / "Spanish/Deeper/Old.mdb", "old");
    CopyFilesMatching(PathText(source), "*.m?b", PathText(target), nullptr, CopyOverwrite::No, 1);
    EXPECT_EQ(Read(target / "KJV.mdb"), "kjv");
    EXPECT_EQ(Read(target / "web.MXB"), "web");
    EXPECT_EQ(Read(target / "Spanish/RV.mdb"), "rv");
    EXPECT_FALSE(fs::exists(target / "notes.txt"));
    EXPECT_FALSE(fs::exists(target / "Spanish/Deeper"));
}

TEST_F(CopyFixture, AnExistingFileKeepsItsContentUnlessOverwriting)
{
    setuptest::WriteFile(source / "User.dic", "old words");
    setuptest::WriteFile(target / "User.dic", "mine");
    CopyFilesMatching(PathText(source), "*.dic", PathText(target), nullptr, CopyOverwrite::No, 0);
    EXPECT_EQ(Read(target / "User.dic"), "mine");
    CopyFilesMatching(PathText(source), "*.dic", PathText(target), nullptr, CopyOverwrite::Yes, 0);
    EXPECT_EQ(Read(target / "User.dic"), "old words");
}

TEST_F(CopyFixture, NothingIsCopiedIntoTheSourceItselfOrFromAnEmptySource)
{
    setuptest::WriteFile(source / "KJV.mdb", "kjv");
    CopyFilesMatching(PathText(source), "*.m?b", PathText(source / "Inner"), nullptr, CopyOverwrite::No, 1);
    EXPECT_FALSE(fs::exists(source / "Inner"));
    CopyFilesMatching(PathText(source).Upper(), "*.m?b", PathText(source / "Inner"), nullptr, CopyOverwrite::No, 1);
    EXPECT_FALSE(fs::exists(source / "Inner"));
    CopyFilesMatching("", "*.m?b", PathText(target), nullptr, CopyOverwrite::No, 1);
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(CopyFixture, ARaisedCancelCopiesNothingAndLeavesNoPartialFile)
{
    setuptest::WriteFile(source / "a.dic", std::string(300000, 'a'));
    setuptest::WriteFile(source / "b.dic", "b");
    CCancelSignal cancel;
    cancel.Raise();
    CopyFilesMatching(PathText(source), "*.dic", PathText(target), &cancel, CopyOverwrite::No, 0);
    EXPECT_TRUE(!fs::exists(target) || fs::is_empty(target));
}

TEST_F(CopyFixture, ACancelDuringACopyStopsItAndCopiesNoLaterFile)
{
    // The first file is a pipe, so the copy is held in progress until this test lets it go.
    fs::create_directories(source);
    const fs::path pipe = source / "a.dic";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    setuptest::WriteFile(source / "b.dic", "b");
    CCancelSignal cancel;
    const auto oldPipeHandler = std::signal(SIGPIPE, SIG_IGN);
    std::atomic<bool> copyEnded{false};
    std::thread writer([&] {
        int fd = -1;
        // Opened once the copy reads it (a copy that never does leaves the test unblocked).
        while ((fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && !copyEnded)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (fd < 0)
            return;
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        const std::string piece(64 * 1024, 'a');
        [[maybe_unused]] ssize_t written = write(fd, piece.data(), piece.size());
        // The copy has begun once its partial file is there.
        for (int i = 0; i < 2000 && !fs::exists(target / "a.dic.part"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        cancel.Raise();
        written = write(fd, piece.data(), piece.size());
        close(fd);
    });
    CopyFilesMatching(PathText(source), "*.dic", PathText(target), &cancel, CopyOverwrite::No, 0);
    copyEnded = true;
    writer.join();
    std::signal(SIGPIPE, oldPipeHandler);
    EXPECT_TRUE(cancel.IsRaised());
    EXPECT_FALSE(fs::exists(target / "a.dic"));
    EXPECT_FALSE(fs::exists(target / "a.dic.part"));
    EXPECT_FALSE(fs::exists(target / "b.dic"));
}

TEST_F(CopyFixture, FindFileRecursiveTriesAFoldersOwnEntryBeforeItsSubfolders)
{
    setuptest::WriteFile(source / "a/deep/Logo.JPG", "deep");
    setuptest::WriteFile(source / "b/logo.jpg", "b");
    setuptest::WriteFile(source / "logo.jpg.bak", "no");
    wxString found;
    EXPECT_TRUE(FindFileRecursive(PathText(source), "logo.jpg", found, nullptr));
    EXPECT_EQ(found, PathText(source / "a/deep/Logo.JPG"));
    setuptest::WriteFile(source / "LOGO.jpg", "own");
    EXPECT_TRUE(FindFileRecursive(PathText(source), "logo.jpg", found, nullptr));
    EXPECT_EQ(found, PathText(source / "LOGO.jpg"));
    EXPECT_FALSE(FindFileRecursive(PathText(source), "missing.png", found, nullptr));
    EXPECT_EQ(found, "");
    CCancelSignal cancel;
    cancel.Raise();
    EXPECT_FALSE(FindFileRecursive(PathText(source), "logo.jpg", found, &cancel));
}

struct CopyFeatureFixture : ::testing::Test {
    fs::path root = testsupport::MakeTempDir("feature");
    fs::path oldFile = fs::path(std::getenv("CANTIVO_COMMON_APPDATA")) / "Velmora/Cantivo/Cantivo 3.ini";
    fs::path newFile = root / "Cantivo 4.ini";
    void SetUp() override
    {
        ForgetPreviousSettingsPath();
        GetSetupAssistantHooks().settingsIniPath = [this] { return PathText(newFile); };
    }
    void TearDown() override
    {
        fs::remove(oldFile);
        ForgetPreviousSettingsPath();
        GetSetupAssistantHooks().settingsIniPath = nullptr;
    }
};

TEST_F(CopyFeatureFixture, DictionariesGoToTheNewDataFoldersPluginFolderAndBiblesToTheBiblesFolder)
{
    setuptest::WriteFile(root / "MyCanta3/Plugins/Dictionaries/Church.dic", "Hosanna\n");
    setuptest::WriteFile(root / "MyCanta3/Plugins/Dictionaries/Main.lex", "lex");
    setuptest::WriteFile(root / "MyCanta3/Plugins/Dictionaries/Names.dic", "old words\n");
    setuptest::WriteFile(root / "MyCanta4/V4/Plugins/Dictionaries/Names.dic", "words of the new version\n");
    setuptest::WriteFile(root / "Bibles3/KJV.mdb", "kjv");
    setuptest::WriteFile(oldFile, "[Options]\nMyCantaFolder=" + (root / "MyCanta3").string() +
                       "\n[SettingsText]\nBiblesLibraryFolder=" + (root / "Bibles3").string() + "\n");
    setuptest::WriteFile(newFile, "[Options]\nMyCantaFolder=" + (root / "MyCanta4").string() +
                       "\n[SettingsText]\nBiblesLibraryFolder=" + (root / "Bibles4").string() + "\n");
    CUserDictionaryFeature dictionaries;
    EXPECT_EQ(dictionaries.GetPriority(), 2);
    dictionaries.Apply();
    EXPECT_EQ(Read(root / "MyCanta4/V4/Plugins/Dictionaries/Church.dic"), "Hosanna\n");
    EXPECT_TRUE(fs::exists(root / "MyCanta4/V4/Plugins/Dictionaries/Main.lex"));
    // A dictionary already there keeps its words.
    EXPECT_EQ(Read(root / "MyCanta4/V4/Plugins/Dictionaries/Names.dic"), "words of the new version\n");
    CInstalledBiblesFeature bibles;
    bibles.Apply();
    EXPECT_EQ(Read(root / "Bibles4/KJV.mdb"), "kjv");
}

TEST_F(CopyFeatureFixture, WithoutAPreviousVersionTheBiblesFeatureCopiesNothing)
{
    setuptest::WriteFile(newFile, "[SettingsText]\nBiblesLibraryFolder=" + (root / "Bibles4").string() + "\n");
    CInstalledBiblesFeature bibles;
    bibles.Apply();
    EXPECT_FALSE(fs::exists(root / "Bibles4"));
}

} // namespace
