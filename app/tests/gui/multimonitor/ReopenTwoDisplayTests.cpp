// Run under output/tests/xdummy-run.sh: two displays of the same 16:9 shape, 1920x1080
// (the control screen) and 1280x720 (the main output). A script made there, as a
// volunteer makes one, opened again there by the program: nothing is asked, and the song
// library stays as it was, byte for byte.
#include "app/tests/ChildProcess.h"

#include "app/AppOptions.h"
#include "editor/TextControl.h"
#include "library/SongLibrary.h"
#include "library/SongLibrarySchema.h"
#include "library/SongLoadSave.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "model/ScriptDoc.h"
#include "model/TextItem.h"
#include "setup/SetupAssistantAlert.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Last: the X headers define short macros (None, Status, Bool).
#include "app/tests/ProgramWindows.h"

namespace {
namespace fs = std::filesystem;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Fresh user folders under `root` with the program's settings prepared and the set-up
// assistant's start-up question silenced, as after a first run; the program's
// environment (empty when the settings could not be prepared).
std::vector<std::string> PreparedUserFolders(const std::string& root)
{
    fs::create_directories(root + "/run");
    ::chmod((root + "/run").c_str(), 0700);
    // Boxes are shown on screen, as for a user.
    const std::vector<std::string> env =
        testchild::Environment({{"CANTIVO_COMMON_APPDATA", (root + "/common").c_str()},
                                {"XDG_RUNTIME_DIR", (root + "/run").c_str()},
                                {"XDG_CONFIG_HOME", (root + "/config").c_str()},
                                {"CANTIVO_TEST_MODE", nullptr}});
    if (testchild::Run({"--prepare-settings"}, env).exitCode != 0)
        return {};
    const char* own = std::getenv("CANTIVO_COMMON_APPDATA");
    const std::string kept = own ? own : "";
    setenv("CANTIVO_COMMON_APPDATA", (root + "/common").c_str(), 1);
    ShouldShowSetupAssistantAlert();
    SuppressSetupAssistantAlert();
    setenv("CANTIVO_COMMON_APPDATA", kept.c_str(), 1);
    return env;
}

// Runs the program on `args`, waits for its window (its title holding `title`) and
// closes it; true when no box came up and it ended by itself.
void RunAndCloseWithoutQuestions(testchild::XScreen& display, const std::vector<std::string>& env,
                                 const std::vector<std::string>& args, const std::string& title)
{
    testchild::Child program = testchild::Start(args, env);
    ASSERT_GT(program.pid, 0);
    const Window main = display.WaitForMainWindow(program.pid, title, 30000 * testchild::kSlowdown);
    ASSERT_NE(main, 0u) << "the program's window never showed";
    EXPECT_EQ(display.FirstDialogWithin(program.pid, 4000 * testchild::kSlowdown), "")
        << "the program asked a question as it opened";
    display.CloseWindow(main);
    const testchild::Result r = testchild::Finish(program, std::chrono::seconds(20));
    EXPECT_FALSE(r.timedOut) << "closing waited on a question";
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(ReopenOnTwoDisplays, AScriptMadeHereOpensAgainWithoutQuestionsAndLeavesTheLibraryAsItWas)
{
    ASSERT_EQ(wxDisplay::GetCount(), 2u) << "run under output/tests/xdummy-run.sh";
    ASSERT_TRUE(fs::exists(testchild::ProgramPath())) << "build the cantivo target first";
    testchild::XScreen display;
    ASSERT_TRUE(display);
    const std::string root = testsupport::MakeTempDir("reopen-two-displays");
    const std::vector<std::string> env = PreparedUserFolders(root);
    ASSERT_FALSE(env.empty());

    // Made for the main output, the second display.
    CTextControl::SetMainOutputSizeProvider([] { return std::pair{1280, 720}; });
    const wxString library = CAppOptions().GetSongLibraryPath();
    if (!wxFileExists(library)) {
        wxFileName::Mkdir(wxFileName(library).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        ASSERT_TRUE(CreateSongLibraryFile(library));
    }
    TheSongLibrary().SongLibraryPath = library;
    UpgradeSongLibrarySchema(false);
    ASSERT_TRUE(TheSongLibrary().SongLibrarySession.IsOpen());
    std::unique_ptr<CMainItem> made = CreateItemByCueType(CueTypeLyric, true);
    auto& song = static_cast<CLyricItem&>(*made);
    song.SongTitle = "How Great";
    song.SongID = "U-0002";
    CVerse stanza(SlideVerse);
    stanza.Number = 1;
    stanza.Text = "O Lord my God, when I in awesome wonder\nConsider all the worlds thy hands have made";
    song.Slides.Add(stanza);
    int first = 0;
    song.PaginateStanza(first, 0, song.SplitMode);
    song.ModificationTime = 1700000000;
    ASSERT_TRUE(SaveSongToLibrary(song, true));
    TheSongLibrary().Close();

    // A typed welcome, the song, and a text cue as Insert > Text leaves it when nothing
    // is typed into it.
    const std::string script = root + "/Sunday.cvk";
    {
        CMainScriptDoc saved;
        std::unique_ptr<CMainItem> welcome = CreateItemByCueType(CueTypeText, true);
        static_cast<CTextItem&>(*welcome).SetContent("Welcome to our morning service", 1);
        std::unique_ptr<CMainItem> untouched = CreateItemByCueType(CueTypeText, true);
        int32_t uid = 0;
        for (std::unique_ptr<CMainItem>* cue : {&welcome, &made, &untouched}) {
            (*cue)->UniqueNumber = ++uid;
            saved.Cues.Add(cue->release());
        }
        saved.RenumberCues();
        ASSERT_TRUE(saved.OnSaveDocument(wxString::FromUTF8(script)));
    }
    CTextControl::SetMainOutputSizeProvider(nullptr);
    const std::string written = ReadAll(script);
    const std::string songs = ReadAll(library.utf8_string());

    testchild::Child program = testchild::Start({script}, env);
    ASSERT_GT(program.pid, 0);
    const Window main = display.WaitForMainWindow(program.pid, "Sunday", 30000 * testchild::kSlowdown);
    ASSERT_NE(main, 0u) << "the script's window never showed";
    // The checks of an opened script run once the window shows; any box they raise
    // comes up within this time.
    EXPECT_EQ(display.FirstDialogWithin(program.pid, 4000 * testchild::kSlowdown), "")
        << "opening the script asked a question";
    display.CloseWindow(main);
    const testchild::Result r = testchild::Finish(program, std::chrono::seconds(20));
    EXPECT_FALSE(r.timedOut) << "closing waited on a question: the script was taken as changed";
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadAll(script), written);
    EXPECT_TRUE(ReadAll(library.utf8_string()) == songs) << "the song library was written";
}

// The second display (the main output) switched off for the time of a test, and back on
// after it, as the dummy server's start set it up.
struct SecondDisplayOff {
    SecondDisplayOff() { on = std::system("xrandr --output DUMMY1 --off") != 0; }
    ~SecondDisplayOff()
    {
        // A full re-probe after it, as at the server's start.
        if (std::system("xrandr --output DUMMY1 --mode 1280x720_60 --pos 1920x0 && xrandr -q >/dev/null") != 0)
            ADD_FAILURE() << "the second display did not come back";
    }
    bool on = true;   // still on: the display could not be switched off
};

TEST(ReopenOnTwoDisplays, AScriptMadeOnTwoDisplaysOpensOnOneWithoutThePaginationQuestion)
{
    ASSERT_EQ(wxDisplay::GetCount(), 2u) << "run under output/tests/xdummy-run.sh";
    ASSERT_TRUE(fs::exists(testchild::ProgramPath())) << "build the cantivo target first";
    testchild::XScreen display;
    ASSERT_TRUE(display);
    const std::string root = testsupport::MakeTempDir("reopen-one-display");
    const std::vector<std::string> env = PreparedUserFolders(root);
    ASSERT_FALSE(env.empty());
    // A typed welcome laid out for the main output, the 1280x720 display.
    CTextControl::SetMainOutputSizeProvider([] { return std::pair{1280, 720}; });
    const std::string script = root + "/Sunday.cvk";
    {
        CMainScriptDoc saved;
        std::unique_ptr<CMainItem> welcome = CreateItemByCueType(CueTypeText, true);
        static_cast<CTextItem&>(*welcome).SetContent("Welcome to our morning service", 1);
        welcome->UniqueNumber = 1;
        saved.Cues.Add(welcome.release());
        saved.RenumberCues();
        ASSERT_TRUE(saved.OnSaveDocument(wxString::FromUTF8(script)));
    }
    CTextControl::SetMainOutputSizeProvider(nullptr);
    const std::string written = ReadAll(script);
    // Opened where it was made, on both displays.
    RunAndCloseWithoutQuestions(display, env, {script}, "Sunday");

    // At home, on the 1920x1080 display alone: the same 16:9 shape, nothing to ask.
    SecondDisplayOff off;
    ASSERT_FALSE(off.on) << "xrandr could not switch the second display off";
    RunAndCloseWithoutQuestions(display, env, {script}, "Sunday");
    EXPECT_EQ(ReadAll(script), written);
}

} // namespace
