// The set-up assistant's "Song Library": the previous version's Jet library found through
// its settings file and imported into the program's library, which is made from the
// empty library when it is missing.
#include "app/AppOptions.h"
#include "app/Services.h"
#include "app/WebAddresses.h"
#include "app/gui/WiringSetupAssistant.h"
#include "base/Globals.h"
#include "impex/gui/ImpexExec.h"
#include "dialogs/library/SongLibraryConnectionDlg.h"
#include "library/tests/LibraryTestSupport.h"
#include "setup/PreviousVersion.h"
#include "setup/SetupAssistantHooks.h"
#include "setup/SetupAssistantUpgrade.h"
#include "setup/gui/SetupAssistantWizard.h"
#include "testsupport/ModalAnswer.h"

#include <wx/ffile.h>
#include <wx/filename.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Writes a version-3 Jet library (songs with a cue column, no modification time) with the
// shared fixture writer.
::testing::AssertionResult MakeJetLibrary(const wxString& file, const wxString& work)
{
    std::string tools;
    if (auto found = testsupport::FindSharedTools(tools); !found)
        return found;
    const std::string script = std::string(work.utf8_str()) + "/make_old_library.py";
    wxFFile(wxString::FromUTF8(script), "w").Write(wxString::FromUTF8(R"PY(
import sys
sys.path.insert(0, ')PY" + tools + R"PY(')
from make_mdb import *
songs = Table('Songs', [Column('Record', T_LONG), Column('SongID', T_TEXT, 100), Column('Title', T_TEXT, 510),
                        Column('Author', T_TEXT, 510), Column('Copyright', T_TEXT, 510), Column('CCLI', T_TEXT, 100),
                        Column('Notes', T_TEXT, 510), Column('Hymnal', T_TEXT, 100), Column('CP', T_BOOL),
                        Column('Cue', T_MEMO)],
              [[1, 'V3-1', 'Amazing Grace', 'John Newton', None, None, None, None, False, None],
               [2, 'V3-2', 'Be Thou My Vision', None, None, None, None, None, False, None]])
verses = Table('Verses', [Column('Record', T_LONG), Column('Type', T_BYTE), Column('Number', T_BYTE),
                          Column('Text', T_MEMO)],
               [[1, 0, 1, 'How sweet the sound'], [2, 0, 1, 'O Lord of my heart']])
order = Table('PlayOrder', [Column('Record', T_LONG), Column('Type', T_LONG), Column('Number', T_LONG),
                            Column('POrder', T_LONG)], [[1, 0, 1, 1], [2, 0, 1, 1]])
groups = Table('Groups', [Column('GroupID', T_LONG), Column('Name', T_TEXT, 100)], [[1, 'Hymns']])
sg = Table('SongGroups', [Column('Record', T_LONG), Column('GroupID', T_LONG)], [[1, 1], [2, 1]])
write_mdb(')PY" + std::string(file.utf8_str()) + R"PY(', [songs, verses, order, groups, sg])
)PY"));
    std::vector<char*> argv{const_cast<char*>("python3"), const_cast<char*>(script.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "python3", nullptr, nullptr, argv.data(), environ) != 0)
        return ::testing::AssertionFailure() << "python3 did not start";
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return ::testing::AssertionFailure() << "the fixture writer failed";
    return ::testing::AssertionSuccess();
}

// Counts the modal dialogs: the import's status dialog, and any other (the connection
// dialog that asks for the old library).
class DialogsSeen : public wxModalDialogHook {
public:
    DialogsSeen() { Register(); }
    ~DialogsSeen() override { Unregister(); }
    int imports = 0, others = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        ++(dynamic_cast<CImpexExec*>(dialog) ? imports : others);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

class SetupAssistantSongsTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        savedServices = GetAppServices();
        savedHooks = GetSetupAssistantHooks();
        savedFolder = GetAppOptions().MyCantaFolder;
        savedLibraryPath = SongLibraryPath;
        TheSongLibrary().Close();
        SongLibraryPath.clear();
        GetAppOptions().MyCantaFolder = dir + "/My Canta/";
        current = GetAppOptions().GetSongLibraryPath();
        ForgetPreviousSettingsPath();
        InstallSetupAssistant(GetAppServices());
        GetAppServices().BuildFileDialogFilters = [] { return ServiceStatus::Done; };
        MessageBoxTestMode::Enable(true);
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove(OldSettingsFile(), error);
        ForgetPreviousSettingsPath();
        GetAppServices() = savedServices;
        GetSetupAssistantHooks() = savedHooks;
        GetAppOptions().MyCantaFolder = savedFolder;
        SongLibraryPath = savedLibraryPath;
        LibraryTest::TearDown();
    }
    static fs::path OldSettingsFile()
    {
        return fs::path(std::getenv("CANTIVO_COMMON_APPDATA")) / "Velmora/Cantivo/Cantivo 3.ini";
    }
    // "Cantivo 3.ini" naming the old library in its "Lyrics" section.
    void WriteOldSettings(const wxString& library)
    {
        fs::create_directories(OldSettingsFile().parent_path());
        wxFFile(wxString::FromUTF8(OldSettingsFile().string()), "w")
            .Write("[Lyrics]\r\nPath=" + library + "\r\n");
        ForgetPreviousSettingsPath();
    }
    void Apply()
    {
        CSongsImportFeature feature;
        feature.Apply();
    }
    int64_t Songs(const char* where = "1")
    {
        return CountRows(Lib(), std::string("SELECT count(*) FROM Songs WHERE ") + where);
    }
    std::vector<wxString> Boxes() const
    {
        std::vector<wxString> texts;
        for (const auto& box : MessageBoxTestMode::Shown())
            texts.push_back(box.text);
        return texts;
    }

    CAppServices savedServices;
    SetupAssistantHooks savedHooks;
    wxString savedFolder, savedLibraryPath, current;
};

TEST_F(SetupAssistantSongsTest, TheOldLibraryComesIntoANewLibraryMadeFromTheEmptyOneAndOnlyOnce)
{
    const wxString old = dir + "/Old/Songs3.mdb";
    wxFileName::Mkdir(dir + "/Old", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    ASSERT_TRUE(MakeJetLibrary(old, dir));
    WriteOldSettings(old);
    ASSERT_FALSE(wxFileName::FileExists(current));

    DialogsSeen dialogs;
    Apply();
    EXPECT_EQ(dialogs.others, 0);   // the settings file named the library: nobody is asked
    EXPECT_EQ(dialogs.imports, 1);
    EXPECT_TRUE(Boxes().empty());
    ASSERT_TRUE(wxFileName::FileExists(current));
    ASSERT_TRUE(TheSongLibrary().SongLibraryReady);
    EXPECT_EQ(TheSongLibrary().SongLibraryPath, current);
    EXPECT_EQ(SongLibraryPath, current);
    EXPECT_EQ(Songs(), 2);
    EXPECT_EQ(Songs("Title='Amazing Grace' AND SongID='V3-1'"), 1);
    EXPECT_EQ(Songs("Title='Be Thou My Vision' AND SongID='V3-2'"), 1);

    // Once more: the same titles and song ids are not imported again; a song of one of
    // those titles under another id is no duplicate.
    CDbStatement rename(Lib(), "UPDATE Songs SET SongID='OTHER' WHERE Title='Be Thou My Vision'");
    rename.Step();
    Apply();
    EXPECT_EQ(Songs("Title='Amazing Grace'"), 1);
    EXPECT_EQ(Songs("Title='Be Thou My Vision'"), 2);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SetupAssistantSongsTest, WithoutAPreviousLibraryTheConnectionDialogAsksAndCancelEndsQuietly)
{
    wxString offered;
    CModalAnswer cancel([&](wxDialog* dialog) {
        if (auto* connection = dynamic_cast<CSongLibraryConnection*>(dialog))
            offered = connection->m_strLibraryPath;
        dialog->EndModal(wxID_CANCEL);
    });
    Apply();
    EXPECT_EQ(cancel.shown, 1);
    EXPECT_EQ(offered, current);   // the dialog starts from the program's library path
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(wxFileName::FileExists(current));   // nothing made, nothing opened
    EXPECT_FALSE(TheSongLibrary().SongLibraryReady);
    // The program's library path was settled on the way.
    EXPECT_EQ(SongLibraryPath, current);
}

TEST_F(SetupAssistantSongsTest, OutcomesThatImportNothing)
{
    const struct {
        const char* what;
        bool oldIsCurrent;   // the settings file names the program's own library
        bool failOpen;       // the current library is no database
        const char* box;     // the last box shown, after the library's own, or null
    } cases[] = {
        {"the old and the current path name the same file", true, false, nullptr},
        {"the new library does not open", false, true,
         "The V4 song library is currently missing. The import is impossible"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MessageBoxTestMode::Clear();
        TheSongLibrary().Close();
        SongLibraryPath.clear();
        wxFileName::Mkdir(wxFileName(current).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        if (wxFileName::FileExists(current))
            wxRemoveFile(current);
        if (c.failOpen) {
            wxFFile(current, "w").Write("not a database");
        } else {
            ASSERT_TRUE(CreateSongLibraryFile(current));
        }
        const wxString old = dir + "/Songs3.mdb";
        if (!wxFileName::FileExists(old)) {
            ASSERT_TRUE(MakeJetLibrary(old, dir));
        }
        WriteOldSettings(c.oldIsCurrent ? current : old);
        CModalAnswer noDialog(nullptr);
        Apply();
        EXPECT_EQ(noDialog.shown, 0);
        const auto boxes = Boxes();
        if (c.box) {
            // The library's own error box comes first, then the import's.
            ASSERT_GE(boxes.size(), 2u);
            EXPECT_NE(boxes.front(), c.box);
            EXPECT_EQ(boxes.back(), c.box);
            wxRemoveFile(current);
            ASSERT_TRUE(CreateSongLibraryFile(current));
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_FALSE(TheSongLibrary().SongLibraryReady);
        }
        TheSongLibrary().SongLibraryPath = current;
        UpgradeSongLibrarySchema(false);
        ASSERT_TRUE(TheSongLibrary().SongLibraryReady);
        EXPECT_EQ(Songs(), 0);
    }
}

} // namespace

// Help asked while the assistant runs opens the assistant's topic; the program's context
// comes back when it ends.
TEST_F(SetupAssistantSongsTest, TheAssistantHoldsItsHelpTopicWhileItRuns)
{
    const uint32_t before = ExchangePromptHelpContext(77);
    uint32_t during = 0;
    CModalAnswer cancel([&during](wxDialog* sheet) {
        during = HelpCommandContext();
        sheet->EndModal(wxID_CANCEL);
    });
    EXPECT_FALSE(RunSetupAssistant());
    EXPECT_EQ(cancel.shown, 1);
    EXPECT_EQ(during, 10020u);
    EXPECT_EQ(ExchangePromptHelpContext(before), 77u);
}
