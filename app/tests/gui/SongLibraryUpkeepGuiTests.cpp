// The library's upkeep reached from the program: the Tools menu commands heard by the
// application and the Songs settings page's Compact and Repair button.
#include "app/AppOptions.h"
#include "app/gui/SettingsDlg.h"
#include "app/gui/SongLibraryPage.h"
#include "app/gui/WiringSongLibraryUpkeep.h"
#include "base/CommandIds.h"
#include "base/Globals.h"
#include "library/SongLibrary.h"
#include "library/SongLibraryBackup.h"
#include "library/SongLibrarySchema.h"
#include "platform/MessageBox.h"
#include "testsupport/EventPump.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/filename.h>

namespace {

// Sends the upkeep menu commands straight to the application object and a click straight to the
// settings page's button, then reads the outcome from the message boxes recorded in test mode.
// Each test starts with a temporary folder holding a newly created, upgraded and opened library.
// The options, the library object, the settings hooks and the recorded boxes are shared by the
// whole process, so set-up puts them in a known state and tear-down clears the hooks and boxes and
// closes the library.
class UpkeepCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBoxTestMode::Clear();
        dir = wxString::FromUTF8(testsupport::MakeTempDir("upkeep"));
        library = dir + "/Songs4.db";
        CAppOptions& live = GetAppOptions();
        // Defaults go in before the backup folder is set; the other order could wipe the folder
        // again.
        live.CopyGroups(CAppOptions(), OPTGROUP_ALL);
        live.SongBackupPath = dir + "/Backup";
        ASSERT_TRUE(CreateSongLibraryFile(library));
        SongLibraryPath = library;
        // The path is held twice, in the global and in the library object, and both must name the
        // temporary file.
        TheSongLibrary().SongLibraryPath = library;
        UpgradeSongLibrarySchema(false);
        ASSERT_TRUE(TheSongLibrary().SongLibrarySession.IsOpen());
        GetSettingsHooks() = {};
        // Installed after the hooks were emptied, so that clearing them cannot undo what this puts
        // there.
        InstallSongLibraryUpkeep();
    }
    void TearDown() override
    {
        GetSettingsHooks() = {};
        TheSongLibrary().Close();
        MessageBoxTestMode::Clear();
    }
    static bool Enabled(int command)
    {
        wxUpdateUIEvent update(MapCommandId(command));
        // The event starts out disabled, so a true answer means that some handler enabled the
        // command.
        update.Enable(false);
        wxTheApp->ProcessEvent(update);
        return update.GetEnabled();
    }
    static void Run(int command)
    {
        wxCommandEvent menu(wxEVT_MENU, MapCommandId(command));
        wxTheApp->ProcessEvent(menu);
    }
    std::vector<wxString> Texts() const
    {
        std::vector<wxString> texts;
        for (const auto& box : MessageBoxTestMode::Shown()) texts.push_back(box.text);
        return texts;
    }

    wxString dir, library;
};

} // namespace

TEST_F(UpkeepCommandsTest, BackUpAndCompactFromTheMenuWhileTheLibraryFileExists)
{
    EXPECT_TRUE(Enabled(33385));
    EXPECT_TRUE(Enabled(33386));
    Run(33385);
    const auto backups = ListSongLibraryBackups(dir + "/Backup", false);
    ASSERT_EQ(backups.size(), 1u);
    // The user is told where the backup went.
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_TRUE(Texts()[0].StartsWith("The song library was backed up to\n")) << Texts()[0];
    EXPECT_TRUE(Texts()[0].EndsWith(backups[0].FileName)) << Texts()[0];
    MessageBoxTestMode::Clear();

    ExecuteSql(TheSongLibrary().SongLibrarySession, "UPDATE Songs SET TLSongID=-3");
    Run(33386);
    // Comparing the whole list also proves that no second box came up.
    EXPECT_EQ(Texts(), std::vector<wxString>{"The song database has been compacted."});
    EXPECT_TRUE(TheSongLibrary().SongLibrarySession.IsOpen());

    // The session is closed before its file is deleted; with the file gone, both commands must
    // turn disabled.
    TheSongLibrary().Close();
    wxRemoveFile(library);
    EXPECT_FALSE(Enabled(33385));
    EXPECT_FALSE(Enabled(33386));
}

TEST_F(UpkeepCommandsTest, SongsPageButtonCompactsThePagesLibrary)
{
    CAppOptions working(GetAppOptions());
    auto* dialog = new CSettingsDlg(nullptr, working);
    dialog->Show();
    PumpEvents(50);
    auto* button = dynamic_cast<wxButton*>(dialog->GetSongLibraryPage()->FindWindow(SettingsControlId(IDC_SONGS_COMPACT)));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->IsEnabled());
    EXPECT_EQ(button->GetLabel(), "Compact and Repair");
    auto* restore = dialog->GetSongLibraryPage()->FindWindow(SettingsControlId(IDC_SONGS_RESTORE));
    ASSERT_NE(restore, nullptr);
    EXPECT_TRUE(restore->IsEnabled());
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(Texts(), std::vector<wxString>{"The song database has been compacted."});
    EXPECT_TRUE(TheSongLibrary().SongLibrarySession.IsOpen());
    dialog->Destroy();
    // Destroy() only schedules the deletion of a top-level window, so events are pumped while the
    // options copy it was given still exists.
    PumpEvents(50);
}

TEST_F(UpkeepCommandsTest, CheckSongLibraryReopensTheLibraryAndSaysWhetherItIsAccessible)
{
    // Always enabled on the menu (MainMenuTest checks it there).
    Run(33340);
    EXPECT_EQ(Texts(), std::vector<wxString>{"The song library is accessible."});
    EXPECT_TRUE(TheSongLibrary().SongLibrarySession.IsOpen());

    // A damaged file stays closed and the check does not claim it is accessible.
    TheSongLibrary().Close();
    {
        // Opening for writing empties the database file, and the inner block closes it before the
        // check runs. The 45 is the length of the text with its line break.
        wxFile file(library, wxFile::write);
        ASSERT_TRUE(file.IsOpened());
        ASSERT_TRUE(file.Write("this is no database, only some bytes of text\n", 45));
    }
    MessageBoxTestMode::Clear();
    Run(33340);
    EXPECT_FALSE(TheSongLibrary().SongLibrarySession.IsOpen());
    // Something must be reported, but the wording of the failure is left open.
    EXPECT_FALSE(Texts().empty());
    for (const wxString& text : Texts())
        EXPECT_NE(text, "The song library is accessible.");
}
