// The Bible insert commands ask for their passages in the Select Passage dialog: Select
// hands over the chosen cues, Cancel inserts nothing; the FG to Bible conversion asks
// the same dialog.
#include "app/gui/WiringDecks.h"
#include "app/AppOptions.h"
#include "app/ProfileAccess.h"
#include "decks/gui/DeckServices.h"
#include "decks/BibleDatabaseWriter.h"
#include "decks/BibleVersions.h"
#include "controls/gui/TooltipControls.h"
#include "decks/gui/SelectPassageDlg.h"
#include "frame/CueConversions.h"
#include "model/BibleItem.h"
#include "model/ItemFactory.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <chrono>
#include <functional>

namespace {

// The helpers work a modal dialog from inside its own event loop. WhileDialogRuns starts a timer
// and then makes a call that blocks in the dialog; at each tick ChooseAndPress looks for the
// dialog, goes to a passage and presses a button, which lets the call return its result. The
// fixture writes a small Bible, loads it and connects the decks before each test, and clears the
// connections afterwards. The last test opens no dialog and asks the deck services directly.
CSelectPassageDlg* OpenPassageDialog()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<CSelectPassageDlg*>(window); dialog && dialog->IsModal())
            return dialog;
    return nullptr;
}

// Runs the step on a timer while the dialog runs its own loop, until it answers true.
template <class Run> auto WhileDialogRuns(const std::function<bool()>& act, Run run)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    wxTimer steps;
    steps.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // The step comes first in the condition and the timer stops once it answers true, so the
        // button is pressed just once. At 50 ms a tick, the 20 seconds allow about 400 tries.
        if (act() || std::chrono::steady_clock::now() > until)
            steps.Stop();
    });
    steps.Start(50);
    // Blocks while the dialog is up; the dialog's own loop delivers the timer ticks.
    auto result = run();
    steps.Stop();
    return result;
}

// False means that the dialog is not up yet, and the timer tries again at its next tick.
bool ChooseAndPress(const wxString& reference, int button)
{
    CSelectPassageDlg* dialog = OpenPassageDialog();
    if (!dialog)
        return false;
    if (!reference.empty()) {
        dialog->passageCombo->SetValue(reference);
        // SetValue only fills in the text; OnGo acts on it, so it has to run before the button is
        // pressed.
        dialog->OnGo();
    }
    wxCommandEvent press(wxEVT_BUTTON, button);
    dialog->ProcessWindowEvent(press);
    return true;
}

struct DeckWiringTest : ::testing::Test {
    void SetUp() override
    {
        MessageBoxTestMode::Enable(true);
        const wxString library = wxString::FromUTF8(testsupport::MakeTempDir("deckbibles"));
        SetBibleLibraryFolder(library);
        CBibleDatabaseWriter w(Paths::Join(library, wxT("test.msb")), wxT("Test Bible"), wxT("TB"));
        ASSERT_TRUE(w.IsOk());
        w.AddBook(303, wxT("John"), 1);
        // Only John 3:1 to 3:36 exist in this Bible, so the references the tests choose must stay
        // within that range.
        for (int v = 1; v <= 36; ++v)
            w.AddVerse(303, 3, v, wxString::Format(wxT("Verse 3:%d"), v));
        // The Bible has to be committed before LoadBibleVersions looks through the folder.
        ASSERT_TRUE(w.Commit());
        CProfileFile profile(Paths::Join(wxString::FromUTF8(testsupport::MakeTempDir("deckprofile")), wxT("s.ini")));
        LoadBibleVersions(library, profile, wxT("Bibles"));
        InstallDeckConnections();
    }
    void TearDown() override
    {
        // The services and hooks are global, so they are emptied here to keep later tests from
        // asking through this fixture's connections.
        SetInsertCommandServices({});
        GetCueConversionHooks().choosePassage = nullptr;
        PublishBibleVersions({});
        list.DeleteAll();
    }
    CMainItemArray list;
};

TEST_F(DeckWiringTest, InsertBibleTakesThePassagesSelectedAndCancelInsertsNothing)
{
    const int cancelled = WhileDialogRuns([] { return ChooseAndPress(wxT("John 3:16"), wxID_CANCEL); },
                                          [&] { return CreateItemForCommand(32775, list, true); });
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(list.GetSize(), 0);

    const int made = WhileDialogRuns([] { return ChooseAndPress(wxT("John 3:16-17"), wxID_OK); },
                                     [&] { return CreateItemForCommand(32775, list, true); });
    // Verses 16 and 17 come as one cue that spans both, not as a cue for each verse.
    ASSERT_EQ(made, 1);
    auto* cue = dynamic_cast<CBibleItem*>(list.GetAt(0));
    ASSERT_NE(cue, nullptr);
    EXPECT_EQ(cue->FirstVerse, 16);
    EXPECT_EQ(cue->LastVerse, 17);
    EXPECT_EQ(cue->Version, wxT("Test Bible"));
}

TEST_F(DeckWiringTest, FgToBibleAsksThePassageDialog)
{
    ASSERT_TRUE(GetCueConversionHooks().choosePassage);
    CBibleItem entry;
    // The hook returns the new cue to its caller, which owns it; nothing goes into the fixture's
    // list.
    std::unique_ptr<CMainItem> made = WhileDialogRuns(
        [] { return ChooseAndPress(wxT("John 3:1"), wxID_OK); },
        [&] { return GetCueConversionHooks().choosePassage(entry); });
    auto* cue = dynamic_cast<CBibleItem*>(made.get());
    ASSERT_NE(cue, nullptr);
    EXPECT_EQ(cue->FirstVerse, 1);
}

// "Add Version..." is offered only while the Resource Manager can install a version: a
// user data folder to install into and the installation's pack password.
TEST_F(DeckWiringTest, AddVersionIsOfferedWhileTheResourceManagerCanInstallAVersion)
{
    const wxString savedProfile = GetAppProfile().GetProfileName();
    const wxString savedFolder = GetAppOptions().MyCantaFolder;
    // The profile is moved to a temporary file before the loop writes passwords, so the one in use
    // before stays untouched.
    GetAppProfile().SetProfileName(
        Paths::Join(wxString::FromUTF8(testsupport::MakeTempDir("addversion")), wxT("Cantivo.ini")));
    struct Case {
        const char* folder;
        const char* password;
        bool offered;
    };
    const Case cases[] = {{"/tmp/MyCanta/", "secret", true},
                          {"", "secret", false},
                          {"/tmp/MyCanta/", "", false},
                          {"", "", false}};
    // One callback serves all rows: it looks at the folder and the password at each call, so a
    // change shows without connecting the decks again. Only the first row, with both set, gives
    // true.
    const auto& canAdd = GetBibleDeckServices().canAddVersion;
    ASSERT_TRUE(canAdd);
    for (const Case& c : cases) {
        SCOPED_TRACE(wxString::Format("%s / %s", c.folder, c.password).utf8_string());
        GetAppOptions().MyCantaFolder = wxString::FromUTF8(c.folder);
        GetAppProfile().WriteProfileString(wxT("Resources"), wxT("PackPassword"), wxString::FromUTF8(c.password));
        EXPECT_EQ(canAdd(), c.offered);
    }
    GetAppOptions().MyCantaFolder = savedFolder;
    GetAppProfile().SetProfileName(savedProfile);
}

} // namespace
