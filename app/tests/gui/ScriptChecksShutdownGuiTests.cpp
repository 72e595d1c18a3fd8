// The program with a script whose text cues need a new pagination, or whose picture is
// missing: while the question about it, or the missing file's dialog, is on screen, a
// termination request ends the program cleanly and saves nothing; and a script handed
// over by a second start waits until the question is answered, then opens. A script
// saved as the program saves one opens on the same screen with no question and closes
// unasked. The program runs with its boxes on screen (outside test mode);
// the test finds them on the display by their process id.
#include "app/tests/ChildProcess.h"

#include "app/AppOptions.h"
#include "editor/TextControl.h"
#include "library/SongLibrary.h"
#include "library/SongLibrarySchema.h"
#include "library/SongLoadSave.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "model/TextItem.h"
#include "setup/SetupAssistantAlert.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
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

// A script of two text cues laid out for no screen (opening it asks to paginate them), or
// of two pictures whose files are missing (opening it searches them and asks for each).
void WriteScript(const std::string& path, int cueType = CueTypeText)
{
    CMainScriptDoc script;
    for (int32_t uid = 1; uid <= 2; ++uid) {
        std::unique_ptr<CMainItem> cue = CreateItemByCueType(cueType, true);
        cue->UniqueNumber = uid;
        cue->SetTitle(wxString::Format("Cue %d", uid));
        if (cueType == CueTypeText) {
            auto& text = static_cast<CTextItem&>(*cue);
            text.Foreground.SourceType = kSourceEmbeddedText;
            text.TextData.SizeScreenX = 0;
        } else {
            auto& media = static_cast<CMediaItem&>(*cue);
            media.Foreground.SourceType = kSourceFile;
            media.Foreground.Path = wxString::Format("/nowhere/picture-%d.png", uid);
        }
        script.Cues.Add(cue.release());
    }
    script.RenumberCues();
    ASSERT_TRUE(script.OnSaveDocument(wxString::FromUTF8(path)));
}

class ScriptChecksShutdownGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(testchild::ProgramPath())) << "build the cantivo target first";
        ASSERT_TRUE(display);
        root = testsupport::MakeTempDir("checks-shutdown");
        fs::create_directories(root + "/run");
        ::chmod((root + "/run").c_str(), 0700);
        // Boxes are shown on screen, as for a user.
        env = testchild::Environment({{"CANTIVO_COMMON_APPDATA", (root + "/common").c_str()},
                                      {"XDG_RUNTIME_DIR", (root + "/run").c_str()},
                                      {"XDG_CONFIG_HOME", (root + "/config").c_str()},
                                      {"CANTIVO_TEST_MODE", nullptr}});
        ASSERT_EQ(testchild::Run({"--prepare-settings"}, env).exitCode, 0);
        SilenceSetupAssistantQuestion(root + "/common");
        script = root + "/Sunday.cvk";
    }

    // The set-up assistant's start-up question silenced in the program's machine registry,
    // as after a first run, so the only box is the one under test.
    static void SilenceSetupAssistantQuestion(const std::string& common)
    {
        const char* own = std::getenv("CANTIVO_COMMON_APPDATA");
        const std::string saved = own ? own : "";
        setenv("CANTIVO_COMMON_APPDATA", common.c_str(), 1);
        ShouldShowSetupAssistantAlert();
        SuppressSetupAssistantAlert();
        setenv("CANTIVO_COMMON_APPDATA", saved.c_str(), 1);
    }
    static bool WaitFor(const std::function<bool()>& check) { return testchild::WaitFor(check); }
    // The program's box, once the main window shows the script of that name.
    Window QuestionOver(pid_t pid, const std::string& scriptName)
    {
        Window question = 0;
        WaitFor([&] {
            bool scriptShown = false;
            question = 0;
            for (const testchild::ShownWindow& window : display.WindowsOf(pid)) {
                if (window.dialog)
                    question = window.id;
                else
                    scriptShown = scriptShown || window.title.find(scriptName) != std::string::npos;
            }
            return scriptShown && question != 0;
        });
        return question;
    }
    // Starts the program on the script and waits for its box over the script's window.
    void StartUntilBox(testchild::Child& program, Window& question)
    {
        program = testchild::Start({script}, env);
        ASSERT_GT(program.pid, 0);
        question = QuestionOver(program.pid, "Sunday");
        if (!question)
            kill(program.pid, SIGKILL);
        ASSERT_NE(question, 0u) << "the box never showed";
    }
    static void ExpectCleanEnd(const testchild::Result& r)
    {
        EXPECT_FALSE(r.timedOut) << r.err;
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err.find("AddressSanitizer"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
    }

    testchild::XScreen display;
    std::string root, script;
    std::vector<std::string> env;
};

TEST_F(ScriptChecksShutdownGui, ATerminationRequestWhileAPassWaitsOnItsBoxEndsCleanlyAndSavesNothing)
{
    const std::pair<const char*, int> cases[] = {{"pagination question", CueTypeText},
                                                 {"missing file dialog", CueTypeImage}};
    for (const auto& [box, cueType] : cases) {
        SCOPED_TRACE(box);
        WriteScript(script, cueType);
        const std::string saved = ReadAll(script);
        testchild::Child program;
        Window question = 0;
        ASSERT_NO_FATAL_FAILURE(StartUntilBox(program, question));
        kill(program.pid, SIGTERM);
        const testchild::Result r = testchild::Finish(program, std::chrono::seconds(30));
        ExpectCleanEnd(r);
        EXPECT_EQ(ReadAll(script), saved) << "the script was saved without being asked";
    }
}

// A second start hands a script over while the question waits: once the question is
// answered (closed with its window's close button, which cancels) the handed script opens
// in place of the first, which is left as it was.
TEST_F(ScriptChecksShutdownGui, AScriptHandedOverWhileTheQuestionWaitsOpensOnceItIsAnswered)
{
    const std::string other = root + "/Evening.cvk";
    WriteScript(script);
    WriteScript(other);
    const std::string saved = ReadAll(script);
    testchild::Child program;
    Window question = 0;
    ASSERT_NO_FATAL_FAILURE(StartUntilBox(program, question));
    const pid_t pid = program.pid;
    const testchild::Result second = testchild::Run({other}, env, std::chrono::seconds(15));
    EXPECT_EQ(second.exitCode, 0) << second.err;
    display.CloseWindow(question);
    // The handed script opens and asks its own question; a termination request ends it.
    const Window next = QuestionOver(pid, "Evening");
    EXPECT_NE(next, 0u) << "the handed script did not open";
    kill(pid, SIGTERM);
    const testchild::Result r = testchild::Finish(program, std::chrono::seconds(30));
    ExpectCleanEnd(r);
    EXPECT_EQ(ReadAll(script), saved);
}

// A welcome text typed now and a song of the library, saved: started on the same screen
// with that script the program asks nothing (no pagination question, no reconcile box)
// and, having changed nothing, closes without offering to save.
TEST_F(ScriptChecksShutdownGui, AScriptSavedOnThisScreenOpensWithoutQuestionsAndClosesUnasked)
{
    // Laid out for the output the program takes on this one-monitor screen: its default.
    const CAppOptions defaults;
    const std::pair<int, int> output{defaults.MainDisplayCx, defaults.MainDisplayCy};
    CTextControl::SetMainOutputSizeProvider([output] { return output; });
    const wxString library = defaults.GetSongLibraryPath();
    if (!wxFileExists(library)) {
        wxFileName::Mkdir(wxFileName(library).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        ASSERT_TRUE(CreateSongLibraryFile(library));
    }
    TheSongLibrary().SongLibraryPath = library;
    UpgradeSongLibrarySchema(false);
    ASSERT_TRUE(TheSongLibrary().SongLibrarySession.IsOpen());
    // The song as the New Song Wizard makes it: each stanza laid out as it goes in.
    std::unique_ptr<CMainItem> made = CreateItemByCueType(CueTypeLyric, true);
    auto& song = static_cast<CLyricItem&>(*made);
    song.SongTitle = "Amazing Grace";
    song.SongID = "U-0001";
    for (uint8_t type : {uint8_t(SlideVerse), uint8_t(SlideChorus)}) {
        CVerse stanza(type);
        stanza.Number = 1;
        stanza.Text = "Amazing grace, how sweet the sound\nThat saved a wretch like me";
        song.Slides.Add(stanza);
        int index = song.Slides.GetSize() - 1;
        song.PaginateStanza(index, 0, song.SplitMode);
    }
    song.ModificationTime = 1700000000;
    ASSERT_TRUE(SaveSongToLibrary(song, true));
    TheSongLibrary().Close();

    CMainScriptDoc saved;
    std::unique_ptr<CMainItem> welcome = CreateItemByCueType(CueTypeText, true);
    static_cast<CTextItem&>(*welcome).SetContent("Welcome to our morning service", 1);
    welcome->UniqueNumber = 1;
    saved.Cues.Add(welcome.release());
    made->UniqueNumber = 2;
    saved.Cues.Add(made.release());
    saved.RenumberCues();
    ASSERT_TRUE(saved.OnSaveDocument(wxString::FromUTF8(script)));
    CTextControl::SetMainOutputSizeProvider(nullptr);
    const std::string written = ReadAll(script);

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
}

// A script changed since it was opened (two cues shared a unique number, which opening
// mends) in the older file format, which the program writes only under a new name: a
// termination request ends the program without a question, the change lands in a new
// script file, and the older file stays as it was.
TEST_F(ScriptChecksShutdownGui, ATerminationRequestSavesAChangedScriptWithoutAQuestion)
{
    // A name no other test gives its script: the new file is looked for by it.
    script = root + "/Harvest Festival.cvk";
    {
        CScriptDoc older;
        older.Version = 30;
        for (const char* title : {"Welcome", "Offering"}) {
            std::unique_ptr<CMainItem> cue = CreateItemByCueType(CueTypeComment, true);
            cue->UniqueNumber = 7;
            cue->SetTitle(title);
            older.Cues.Add(cue.release());
        }
        ASSERT_TRUE(older.OnSaveDocument(wxString::FromUTF8(script)));
    }
    const std::string written = ReadAll(script);
    testchild::Child program = testchild::Start({script}, env);
    ASSERT_GT(program.pid, 0);
    ASSERT_TRUE(display.WaitForWindow(program.pid, "Harvest Festival", 20000 * testchild::kSlowdown));
    std::this_thread::sleep_for(std::chrono::seconds(1 * testchild::kSlowdown));
    kill(program.pid, SIGTERM);
    const testchild::Result r = testchild::Finish(program, std::chrono::seconds(30));
    ExpectCleanEnd(r);
    EXPECT_EQ(ReadAll(script), written) << "the older file was written over";
    // The new file goes beside the user's scripts (the user data folder, among the
    // test's folders).
    std::vector<fs::path> saved;
    for (const fs::path& place : {fs::path(root), fs::path(std::getenv("HOME")).parent_path()})
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(place))
            if (entry.path().filename().string().rfind("Harvest Festival", 0) == 0 && entry.path() != fs::path(script))
                saved.push_back(entry.path());
    ASSERT_EQ(saved.size(), 1u) << "the changed script was not saved\n" << r.err;
    CScriptDoc back;
    ASSERT_TRUE(back.OnOpenDocument(wxString::FromUTF8(saved[0].string())));
    EXPECT_EQ(back.Version, 40);
    ASSERT_EQ(back.Cues.GetSize(), 2);
    EXPECT_NE(back.CueAt(0)->UniqueNumber, back.CueAt(1)->UniqueNumber);
}

} // namespace
