// The Settings dialog with its Songs, Bibles and Options pages, driven through their
// controls against song libraries made here.
#include "app/AppOptions.h"
#include "app/ProfileAccess.h"
#include "app/RecentLists.h"
#include "app/SettingsRules.h"
#include "app/gui/BibleLibraryPage.h"
#include "app/gui/OptionsPage.h"
#include "app/gui/RestoreDefaultsDlg.h"
#include "app/gui/RemotesPage.h"
#include "app/gui/SettingsApp.h"
#include "app/gui/SettingsDlg.h"
#include "app/gui/SongLibraryPage.h"
#include "base/CommandIds.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/FileDialogs.h"
#include "base/Globals.h"
#include "decks/BibleDatabaseWriter.h"
#include "decks/BibleVersions.h"
#include "library/SongLibrary.h"
#include "library/SongLibrarySchema.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "testsupport/GtkWarnings.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/ffile.h>
#include <wx/filectrl.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include <functional>
#include <sys/stat.h>
#include <memory>
#include <vector>

namespace {

// Handles the events waiting in wx's pending queues, including CallAfter calls, without entering
// an event loop. Tests call it between an action and a check wherever the effect may have been
// posted rather than carried out at once.
void Pump()
{
    wxTheApp->ProcessPendingEvents();
}

// Searches the parent's whole window tree and casts to T, so a wrong id and a wrong control class
// both end as a failed expectation and a null return. Callers use the result straight away. Stock
// ids such as wxID_OK and ids already mapped by SettingsControlId also come through here, so the
// mapping has to leave those usable.
template <class T>
T* Ctrl(wxWindow* parent, int id)
{
    auto* control = dynamic_cast<T*>(parent->FindWindow(SettingsControlId(id)));
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

// Builds the command event by hand because wx sends none when code changes the state of a choice,
// list box, check box or radio button. ProcessWindowEvent runs the handlers before it returns and
// lets the event climb to the parent windows, so page and dialog handlers see it too. Whether the
// control is enabled is not looked at here.
void Send(wxWindow* control, wxEventType type, int value = 0)
{
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    event.SetInt(value);
    control->ProcessWindowEvent(event);
}

void Click(wxWindow* parent, int id)
{
    Send(Ctrl<wxWindow>(parent, id), wxEVT_BUTTON);
}

// The value must be set before the event goes out, since a handler may read the box instead of the
// event. SetValue alone would change the picture without telling the page.
void SetCheck(wxCheckBox* box, bool on)
{
    box->SetValue(on);
    Send(box, wxEVT_CHECKBOX, on);
}

void Type(wxTextCtrl* edit, const wxString& text)
{
    edit->SetValue(text);   // sends the text event a keystroke would
}

// A page whose checks always refuse, standing in for a remote page that fails.
class RefusingPage : public CSettingsPage {
public:
    explicit RefusingPage(wxWindow* parent) : CSettingsPage(25819, parent) {}
    bool OnApply() override
    {
        // Counted so that a test can tell a page that was asked and refused from one that was not
        // asked at all.
        ++applies;
        return false;
    }
    int applies = 0;
};

// Each test starts from rebuilt global state: the settings file, the live options, the open song
// library and the settings hooks are shared by the whole process. The dialog edits `working`, a
// copy of the live options, and the tests check both sides of that split: what changes in the copy
// at once and what reaches the live options only on Apply or OK.
class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBoxTestMode::Clear();
        // The old settings file goes first, so values saved by an earlier test cannot be read back
        // as if this one had written them.
        wxRemoveFile(GetSettingsIniPath());
        ASSERT_TRUE(PrepareSettingsFile());
        GetAppProfile().UseIniProfile();
        dir = wxString::FromUTF8(testsupport::MakeTempDir("settings"));
        CAppOptions& live = GetAppOptions();
        // Resets the live options in place to the defaults. The folders below are set afterwards
        // so that the reset cannot overwrite them.
        live.CopyGroups(CAppOptions(), OPTGROUP_ALL);
        live.MyCantaFolder = dir + "/";
        live.BiblesLibraryFolder = dir + "/Bibles/";
        live.SongBackupPath = dir + "/Backup";
        wxFileName::Mkdir(live.BiblesLibraryFolder);
        wxFileName::Mkdir(live.SongBackupPath);
        libraryA = dir + "/Songs4.db";
        // The second library lies in a folder of its own, so a test can tell whether a bare file
        // name was resolved against the folder of the library now open.
        libraryB = dir + "/Other/Church.db";
        wxFileName::Mkdir(dir + "/Other");
        ASSERT_TRUE(CreateSongLibraryFile(libraryA));
        ASSERT_TRUE(CreateSongLibraryFile(libraryB));
        // The path is kept twice, in the global and in the library object, and both are set before
        // the schema call. The session is expected to be open after that call, which the assertion
        // checks before any dialog is made.
        SongLibraryPath = libraryA;
        TheSongLibrary().SongLibraryPath = libraryA;
        UpgradeSongLibrarySchema(false);
        ASSERT_TRUE(TheSongLibrary().SongLibrarySession.IsOpen());

        frame = new wxFrame(nullptr, wxID_ANY, "main");
        // The main frame stands at the receiving end of library change events. Their integer is
        // stored in order of arrival, so a test can check the number of events as well as the
        // value.
        frame->Bind(EVT_SONG_LIBRARY_CHANGED, [this](wxCommandEvent& e) { libraryChanged.push_back(e.GetInt()); });
        SettingsHooks& hooks = GetSettingsHooks();
        // Starts from empty hooks, so a chooser set by an earlier test is gone. The hooks set next
        // only count or record their calls, which lets the tests see a request without the real
        // main window, help viewer or reset behind it.
        hooks = {};
        hooks.mainWindow = [this] { return static_cast<wxWindow*>(frame); };
        hooks.updateSongEverywhere = [this] { ++songUpdates; };
        hooks.winHelp = [this](uint32_t context) { helpContexts.push_back(context); };
        hooks.resetUserSettings = [this] { ++resets; };
        hooks.textSettingsApplied = [this] { ++textApplied; };
        // Comes last because the dialog is filled from the options, library and hooks prepared
        // above.
        OpenDialog();
    }
    void TearDown() override
    {
        // The dialog can be null here, as one test destroys it and clears the pointer. A dialog
        // closed with OK or Cancel is only hidden, so it still has to be destroyed.
        if (dialog)
            dialog->Destroy();
        frame->Destroy();
        Pump();
        // The hooks capture this fixture object and so have to go before it does. They are emptied
        // after the pump, so events still waiting find them in place.
        GetSettingsHooks() = {};
        // The library object outlives the test, and the lock test leaves it locked, so the lock is
        // taken off here before the library is closed.
        TheSongLibrary().SetLocked(false);
        TheSongLibrary().Close();
        MessageBoxTestMode::Clear();
    }
    // Can be called again within a test: it drops the old dialog and opens one on a fresh copy of
    // the live options. Live values must therefore be set before the call and working values after
    // it. Control pointers fetched earlier belong to the old dialog and have to be fetched again.
    void OpenDialog()
    {
        if (dialog)
            dialog->Destroy();
        working = std::make_unique<CAppOptions>(GetAppOptions());
        dialog = new CSettingsDlg(nullptr, *working);
        dialog->Show();
        Pump();
    }
    // These look the page up through the current dialog on each call, so they stay right after
    // OpenDialog has replaced it.
    CPageSettingsText* Songs() { return dialog->GetSongLibraryPage(); }
    CPageSettingsBibles* Bibles() { return dialog->GetBibleLibraryPage(); }
    CPageSettingsControl* Options() { return dialog->GetOptionsPage(); }
    wxButton* ApplyButton() { return Ctrl<wxButton>(dialog, IDC_SETTINGS_APPLY); }
    // Runs the restore dialog from the Options page, checking the rows of the flags.
    void RestoreFromOptionsPage(int flags)
    {
        bool ran = false;
        // Queued before the click because the click does not return until the restore dialog
        // closes. The queued code runs inside that dialog's modal loop, finds it among the
        // top-level windows and presses OK, which lets the click return.
        wxTheApp->CallAfter([&] {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* restore = dynamic_cast<CRestoreDefaultSettingsDialog*>(window)) {
                    wxListCtrl* list = restore->GetList();
                    EXPECT_EQ(list->GetItemCount(), kRestoreRowCount);
                    for (long row = 0; row < list->GetItemCount(); ++row) {
                        EXPECT_FALSE(list->IsItemChecked(row)) << "rows start unchecked";
                        // Each row's item data holds its option group flag. Flags 0x01 | 0x80
                        // check the rows whose data shares a bit with 0x81, and flags 0 leave all
                        // rows unchecked.
                        list->CheckItem(row, (flags & list->GetItemData(row)) != 0);
                    }
                    ran = true;
                    Click(restore, wxID_OK);
                }
        });
        Click(Options(), IDC_OPTIONS_RESTORE_DEFAULTS);
        // Without this, a restore dialog that did not come up would go unnoticed, since the checks
        // above would simply not run.
        EXPECT_TRUE(ran);
    }

    wxString dir, libraryA, libraryB;
    wxFrame* frame = nullptr;
    std::unique_ptr<CAppOptions> working;
    CSettingsDlg* dialog = nullptr;
    // Filled by the frame's handler in SetUp. Tests that loop over cases clear it, and the
    // counters below, at the start of a round when they expect exact numbers.
    std::vector<int> libraryChanged;
    std::vector<uint32_t> helpContexts;
    int songUpdates = 0, resets = 0, textApplied = 0;
};

// ---------------------------------------------------------------- the dialog

TEST_F(SettingsDialogTest, CategoriesPagesAndStartIndex)
{
    wxListBox* categories = Ctrl<wxListBox>(dialog, IDC_SETTINGS_CATEGORIES);
    const char* names[] = {"Files", "Screens", "Controls", "Script Pane", "Songs", "Bibles", "Applications", "Remotes"};
    ASSERT_EQ(categories->GetCount(), 8u);
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(categories->GetString(i), names[i]);
    EXPECT_EQ(dialog->GetCurrentIndex(), 0);
    // A dialog just opened has nothing to apply. Filling the controls must not count as a change
    // by the user.
    EXPECT_FALSE(ApplyButton()->IsEnabled());

    // Page numbers and list rows run in the same order, so PageBibles is row 5. The loop then
    // checks that exactly that one page is visible.
    dialog->SetStartPage(CSettingsDlg::PageBibles);
    EXPECT_EQ(categories->GetSelection(), 5);
    EXPECT_EQ(categories->GetStringSelection(), "Bibles");
    for (int i = 0; i < CSettingsDlg::PageCount; ++i)
        EXPECT_EQ(dialog->GetPage(i)->IsShown(), i == 5) << i;
    EXPECT_EQ(dialog->GetPage(5), Bibles());

    categories->SetSelection(2);
    // SetSelection moves the highlight without an event, so the event that switches the page is
    // sent separately. Row 2, \"Controls\", shows the page that Options() returns.
    Send(categories, wxEVT_LISTBOX, 2);
    EXPECT_TRUE(Options()->IsShown());
    EXPECT_FALSE(Bibles()->IsShown());
    // The Remote Apps page.
    categories->SetSelection(7);
    Send(categories, wxEVT_LISTBOX, 7);
    EXPECT_NE(dynamic_cast<CPageSettingsRemotes*>(dialog->GetPage(7)), nullptr);
    EXPECT_TRUE(dialog->GetPage(7)->IsShown());
}

// Opening the dialog and showing each of its pages makes the toolkit complain of nothing
// (a control sized below what the desktop draws it at, a widget shown before its parent).
TEST_F(SettingsDialogTest, NoPageRaisesToolkitWarnings)
{
    testsupport::GtkWarnings warnings;
    // SetUp has already opened a dialog, but before the collector existed. Opening again puts the
    // construction and first showing under watch.
    OpenDialog();
    EXPECT_TRUE(warnings.Messages().empty()) << "opening:\n" << warnings.Text();
    for (int index = 0; index < CSettingsDlg::PageCount; ++index) {
        // A collector of its own for each page ties a warning to the page that raised it, which
        // the failure text then names.
        testsupport::GtkWarnings pageWarnings;
        dialog->SetStartPage(index);
        Pump();
        // Pump handles only wx's own queue. Yield also lets the toolkit dispatch its events, such
        // as sizing and drawing, where such complaints can come up; true makes a nested yield do
        // nothing instead of raising an error.
        wxTheApp->Yield(true);
        EXPECT_TRUE(dialog->GetPage(index)->IsShown()) << index;
        EXPECT_TRUE(pageWarnings.Messages().empty()) << "page " << index << ":\n" << pageWarnings.Text();
    }
}

TEST_F(SettingsDialogTest, HelpOpensTheTopicOfTheShownPage)
{
    for (int index : {7, 3, 4}) {
        dialog->SetStartPage(index);
        Click(dialog, IDC_SETTINGS_HELP);
    }
    // One context for each click, in click order: page 7 gives 16, page 3 gives 10029 and page 4
    // gives 20. The topic has to follow the page shown at the time of the click.
    EXPECT_EQ(helpContexts, (std::vector<uint32_t>{16, 10029, 20}));
}

TEST_F(SettingsDialogTest, HelpIsOffWithoutAHelpBook)
{
    // No help book beside the program: the button says so by being off, as the help
    // commands are.
    SetHelpBookCheck([] { return false; });
    OpenDialog();
    EXPECT_FALSE(Ctrl<wxButton>(dialog, IDC_SETTINGS_HELP)->IsEnabled());
    SetHelpBookCheck([] { return true; });
    OpenDialog();
    EXPECT_TRUE(Ctrl<wxButton>(dialog, IDC_SETTINGS_HELP)->IsEnabled());
    // TearDown does not touch this check, so the test removes its own before later tests open
    // their dialogs.
    SetHelpBookCheck(nullptr);
}

// A page that returns false from OnApply holds back all the others. The refusing page sits in the
// last slot, 7, while the changed pages are 2 and 4, so it has to be asked before those write
// anything; applying in plain page order would store their values first.
TEST_F(SettingsDialogTest, ARefusingRemotePageAppliesNothingAndKeepsTheDialogOpen)
{
    auto* remote = new RefusingPage(dialog->GetPageParent());
    dialog->ReplacePage(CSettingsDlg::PageRemotes, remote);
    // Changes on two other pages give the test something that could wrongly be applied: both live
    // values are checked below to be as they were.
    SetCheck(Ctrl<wxCheckBox>(Options(), IDC_OPTIONS_OPEN_IN_EDITOR), true);
    Type(Ctrl<wxTextCtrl>(Songs(), IDC_SONGS_CCLI), "777");
    Click(dialog, wxID_OK);
    EXPECT_EQ(remote->applies, 1);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(GetAppOptions().AutoOpenCueProperties, 0);
    EXPECT_EQ(GetAppOptions().CCLI_License, "");
    EXPECT_EQ(textApplied, 0);
}

// Restoring defaults works in two stages. The chosen option groups go back to default in the
// working copy at once, while the reset of the user settings is only marked as pending and runs
// through its hook on Apply or OK.
TEST_F(SettingsDialogTest, UserSettingsAreResetOnlyByApplyOrOK)
{
    const struct {
        int closeWith;   // 0 Cancel, 1 Apply, 2 OK
        int resets;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}};
    for (const auto& c : cases) {
        resets = 0;
        OpenDialog();
        // Set after OpenDialog, which replaces the working copy. One field belongs to the restored
        // groups and the other does not, so the test sees both the change and its limit.
        working->OpenType = 0;
        working->AutoOpenCueProperties = 1;
        RestoreFromOptionsPage(0x01 | 0x80);
        // Group 0x01 of the working copy is back at once; other groups are untouched.
        EXPECT_EQ(working->OpenType, CAppOptions().OpenType);
        EXPECT_EQ(working->AutoOpenCueProperties, 1);
        EXPECT_TRUE(ApplyButton()->IsEnabled());
        EXPECT_TRUE(dialog->IsUserSettingsResetPending());
        EXPECT_EQ(resets, 0);
        // The three ways out traced: Cancel closes the dialog with 0 resets, Apply gives 1 and
        // leaves it open, OK gives 1 and closes it.
        Click(dialog, c.closeWith == 0 ? wxID_CANCEL : c.closeWith == 1 ? SettingsControlId(IDC_SETTINGS_APPLY) : wxID_OK);
        EXPECT_EQ(resets, c.resets) << c.closeWith;
        EXPECT_EQ(dialog->IsShown(), c.closeWith == 1);
    }
}

TEST_F(SettingsDialogTest, RestoreWithNoRowCheckedChangesNothing)
{
    // Written straight into the working copy, past the controls, so these values do not enable
    // Apply by themselves. If the button is on afterwards, the restore did it.
    working->OpenType = 0;
    working->ClickToFire = 1;
    RestoreFromOptionsPage(0);
    EXPECT_EQ(working->OpenType, 0);
    EXPECT_EQ(working->ClickToFire, 1);
    EXPECT_FALSE(ApplyButton()->IsEnabled());
    EXPECT_FALSE(dialog->IsUserSettingsResetPending());
}

TEST_F(SettingsDialogTest, TheLockOptionReachesTheOpenLibrary)
{
    wxListCtrl* options = Ctrl<wxListCtrl>(Songs(), IDC_SONGS_OPTIONS);
    ASSERT_EQ(options->GetItemCount(), 4);
    EXPECT_FALSE(options->IsItemChecked(0));
    // Unlike a check box, a wxListCtrl sends its own event when CheckItem is called, so no event
    // is sent by hand.
    options->CheckItem(0, true);
    Pump();
    EXPECT_TRUE(ApplyButton()->IsEnabled());
    Click(dialog, SettingsControlId(IDC_SETTINGS_APPLY));
    EXPECT_EQ(GetAppOptions().LockSongLibrary, 1);
    EXPECT_TRUE(TheSongLibrary().IsLocked());
    // The library is open and ready but locked, so a request that includes writing must be turned
    // down.
    EXPECT_FALSE(IsSongLibraryAvailable(SONGLIB_READY | SONGLIB_WRITABLE));
    EXPECT_FALSE(ApplyButton()->IsEnabled());
    EXPECT_EQ(textApplied, 1);
    // The exit-time save writes it.
    GetAppOptions().Save(OPTGROUP_TEXT);
    // Read back through a new profile object. The default of -1 keeps a missing key apart from a
    // stored 0.
    EXPECT_EQ(CProfileFile(GetSettingsIniPath()).GetInt("SettingsText", "LockSongLibrary", -1), 1);
}

TEST_F(SettingsDialogTest, TheCommandRunsTheDialogOnAWorkingCopy)
{
    // The command under test makes its own dialog, so the fixture's one is removed, and the null
    // pointer keeps TearDown from destroying it twice. The IsModal check further down passes over
    // any non-modal settings dialog still listed.
    dialog->Destroy();
    dialog = nullptr;
    // wxID_NONE: Escape typed after a click into the dialog's text box, as Cancel.
    const struct {
        int closeWith;
        const char* liveCcli;
        int songUpdates;
    } cases[] = {{wxID_CANCEL, "", 0}, {wxID_OK, "4711", 1}, {wxID_NONE, "", 0}};
    for (const auto& c : cases) {
        songUpdates = 0;
        // Both live values are put back for each round, because the OK round stores \"4711\" and
        // rule 0.
        GetAppOptions().CCLI_License.clear();
        GetAppOptions().Synchronize = 2;
        bool ran = false;
        // ShowSettingsDialog blocks until the dialog closes, so the steps that fill and close it
        // are queued first and run in its modal loop.
        wxTheApp->CallAfter([&] {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* shown = dynamic_cast<CSettingsDlg*>(window); shown && shown->IsModal()) {
                    ran = true;
                    EXPECT_EQ(shown->GetCurrentIndex(), CSettingsDlg::PageSongs);
                    CPageSettingsText* songs = shown->GetSongLibraryPage();
                    Type(Ctrl<wxTextCtrl>(songs, IDC_SONGS_CCLI), "4711");
                    wxChoice* rule = Ctrl<wxChoice>(songs, IDC_SONGS_SYNCHRONIZE);
                    rule->SetSelection(0);
                    Send(rule, wxEVT_CHOICE, 0);
                    EXPECT_EQ(GetAppOptions().CCLI_License, "") << "the live options changed before Apply";
                    if (c.closeWith != wxID_NONE) {
                        Click(shown, c.closeWith);
                        continue;
                    }
                    // Without a window manager the keyboard follows the pointer.
                    wxUIActionSimulator sim;
                    // Moves five pixels into the text box and clicks, so the Escape key goes to
                    // that box as real input rather than as an event made by hand. The round
                    // expects the same outcome as Cancel: an empty license and no song update.
                    sim.MouseMove(Ctrl<wxTextCtrl>(songs, IDC_SONGS_CCLI)->GetScreenRect().GetPosition() +
                                  wxPoint(5, 5));
                    sim.MouseClick();
                    sim.Char(WXK_ESCAPE);
                }
        });
        ShowSettingsDialog(frame, CSettingsDlg::PageSongs);
        EXPECT_TRUE(ran);
        EXPECT_EQ(GetAppOptions().CCLI_License, c.liveCcli);
        // Rule 2 to 0 on OK: the song cues are brought up to date once the dialog closed.
        EXPECT_EQ(songUpdates, c.songUpdates);
    }
}

// ---------------------------------------------------------------- Songs page

TEST_F(SettingsDialogTest, LibraryBoxShowsTheFileNameWithThePathAsTipUntilTyping)
{
    wxTextCtrl* box = Ctrl<wxTextCtrl>(Songs(), IDC_SONGS_LIBRARY);
    EXPECT_EQ(box->GetValue(), "Songs4.db");
    ASSERT_NE(box->GetToolTip(), nullptr);
    EXPECT_EQ(box->GetToolTip()->GetTip(), libraryA);
    Type(box, "Songs4.db2");
    // Once the text is edited, the tip would show a path that no longer belongs to it, so it is
    // removed rather than updated.
    EXPECT_EQ(box->GetToolTip(), nullptr);
}

TEST_F(SettingsDialogTest, ATypedPathSwitchesTheLibrary)
{
    const struct {
        const char* name;
        wxString typed;
    } cases[] = {
        {"full path", libraryB},
        {"name only: the current library's folder", "Church2.db"},
    };
    // The file has to exist already: switching opens a library and does not create one, as the
    // missing file in the next test shows.
    ASSERT_TRUE(CreateSongLibraryFile(dir + "/Church2.db"));
    for (const auto& c : cases) {
        // Each round goes back to library A. After the first round the current library lies in the
        // Other folder, and \"Church2.db\" would be looked for there instead of beside Songs4.db.
        SongLibraryPath = libraryA;
        TheSongLibrary().SongLibraryPath = libraryA;
        UpgradeSongLibrarySchema(false);
        libraryChanged.clear();
        songUpdates = 0;
        OpenDialog();
        Type(Ctrl<wxTextCtrl>(Songs(), IDC_SONGS_LIBRARY), c.typed);
        Pump();
        EXPECT_TRUE(ApplyButton()->IsEnabled()) << c.name;
        ASSERT_TRUE(dialog->ApplyAll()) << c.name;
        const wxString expected = c.typed.StartsWith("/") ? c.typed : dir + "/" + c.typed;
        EXPECT_EQ(SongLibraryPath, expected) << c.name;
        EXPECT_EQ(TheSongLibrary().SongLibraryPath, expected) << c.name;
        EXPECT_TRUE(TheSongLibrary().SongLibrarySession.IsOpen()) << c.name;
        EXPECT_EQ(songUpdates, 1) << c.name;
        // The change event is checked only after a pump, so a posted one has had time to arrive.
        // Exactly one event with the value 2 is expected for each switch.
        Pump();
        EXPECT_EQ(libraryChanged, std::vector<int>{2}) << c.name;
        EXPECT_EQ(Ctrl<wxTextCtrl>(Songs(), IDC_SONGS_LIBRARY)->GetValue(), LibraryPathTail(expected));
    }
}

TEST_F(SettingsDialogTest, ALibraryThatDoesNotOpenLeavesThePreviousOneOpen)
{
    const wxString notALibrary = dir + "/notes.db";
    wxFFile(notALibrary, "w").Write("these are notes, not a song library of any kind at all....");
    // Three ways to fail: a file that is no database, a path with no file, and the current
    // library's name in other letter case. On a file system that tells case apart, SONGS4.DB is a
    // different and missing file, so it must not pass as the library already open.
    for (const wxString& typed : {notALibrary, dir + "/missing.db", dir + "/SONGS4.DB"}) {
        MessageBoxTestMode::Clear();
        libraryChanged.clear();
        OpenDialog();
        Type(Ctrl<wxTextCtrl>(Songs(), IDC_SONGS_LIBRARY), typed);
        // A library that fails to open does not count as a refusal: ApplyAll still returns true
        // and the user learns of it from a message box. Path, session and page all go back to
        // library A.
        EXPECT_TRUE(dialog->ApplyAll()) << typed;
        EXPECT_FALSE(MessageBoxTestMode::Shown().empty()) << typed << ": no error box";
        EXPECT_EQ(SongLibraryPath, libraryA) << typed;
        EXPECT_EQ(TheSongLibrary().SongLibraryPath, libraryA) << typed;
        EXPECT_TRUE(TheSongLibrary().SongLibrarySession.IsOpen()) << typed;
        EXPECT_TRUE(TheSongLibrary().SongLibraryReady) << typed;
        EXPECT_EQ(Songs()->GetLibraryPath(), libraryA);
        EXPECT_EQ(Ctrl<wxTextCtrl>(Songs(), IDC_SONGS_LIBRARY)->GetValue(), "Songs4.db");
        EXPECT_EQ(songUpdates, 0);
        Pump();
        // The change event is sent here too, though the library ends up the same as before, so
        // listeners must cope with an event that brings no new path.
        EXPECT_EQ(libraryChanged, std::vector<int>{2});
    }
}

TEST_F(SettingsDialogTest, ABackupFileIsNeverTakenAsTheLibrary)
{
    // The file is a valid song library. What rules it out is its place in the backup folder set in
    // SetUp; the library chosen from another folder at the end is taken.
    const wxString backup = dir + "/Backup/Songs 2026-12-01.db";
    ASSERT_TRUE(CreateSongLibraryFile(backup));
    wxString offered;
    // Takes the place of the file chooser, so the click returns at once with the backup as the
    // choice. It also notes the starting path, which should be the current library.
    GetSettingsHooks().chooseLibraryFile = [&](wxWindow*, const wxString& start, wxString& chosen) {
        offered = start;
        chosen = backup;
        return true;
    };
    // Writable: quietly not taken.
    Click(Songs(), IDC_SONGS_LIBRARY_BROWSE);
    EXPECT_EQ(offered, libraryA);
    EXPECT_EQ(Songs()->GetLibraryPath(), libraryA);
    // The page counts as modified even though the chosen path was not taken.
    EXPECT_TRUE(Songs()->IsModified());
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    // Read-only: the restore tool is offered instead.
    ASSERT_EQ(::chmod(backup.utf8_str(), 0444), 0);
    // The answer is queued before the click, because the question comes up and is answered while
    // the click is still being handled.
    MessageBoxTestMode::QueueAnswer(IDNO);
    Click(Songs(), IDC_SONGS_LIBRARY_BROWSE);
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].caption, "Backup or Archive File");
    EXPECT_EQ(Songs()->GetLibraryPath(), libraryA);
    // Elsewhere: taken.
    GetSettingsHooks().chooseLibraryFile = [&](wxWindow*, const wxString&, wxString& chosen) {
        chosen = libraryB;
        return true;
    };
    Click(Songs(), IDC_SONGS_LIBRARY_BROWSE);
    EXPECT_EQ(Songs()->GetLibraryPath(), libraryB);
    EXPECT_EQ(Ctrl<wxTextCtrl>(Songs(), IDC_SONGS_LIBRARY)->GetValue(), "Church.db");
    ::chmod(backup.utf8_str(), 0644);
}

TEST_F(SettingsDialogTest, TheLibraryChooserOffersSongLibraries)
{
    bool ran = false;
    wxTheApp->CallAfter([&] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* chooser = dynamic_cast<CSPFileDialog*>(window); chooser && chooser->IsModal()) {
                ran = true;
                EXPECT_EQ(chooser->GetTitle(), "Select Database");
                EXPECT_EQ(chooser->GetFilterEntries(), (std::vector<wxString>{"Song libraries (*.db)|*.db"}));
                EXPECT_EQ(chooser->GetFileCtrl()->GetDirectory(), dir);
                Click(chooser, wxID_CANCEL);
            }
    });
    wxString chosen;
    // The chooser is modal, so the code queued above inspects and cancels it during this call. A
    // cancelled choice returns false.
    EXPECT_FALSE(ChooseSongLibraryFile(dialog, libraryA, chosen));
    EXPECT_TRUE(ran);
}

TEST_F(SettingsDialogTest, SongRuleChangesMarkSongCuesForUpdating)
{
    const struct {
        int liveRule, newRule;
        bool expected;
    } cases[] = {{2, 0, true}, {0, 1, false}};
    for (const auto& c : cases) {
        // The live rule is set before the dialog opens because the decision rests on the step from
        // the live value to the new one: 2 to 0 marks the song cues, 0 to 1 does not.
        GetAppOptions().Synchronize = c.liveRule;
        OpenDialog();
        wxChoice* rule = Ctrl<wxChoice>(Songs(), IDC_SONGS_SYNCHRONIZE);
        EXPECT_EQ(rule->GetSelection(), c.liveRule);
        rule->SetSelection(c.newRule);
        Send(rule, wxEVT_CHOICE, c.newRule);
        EXPECT_EQ(working->Synchronize, c.newRule);
        ASSERT_TRUE(dialog->ApplyAll());
        EXPECT_EQ(dialog->SongCuesNeedUpdating(), c.expected) << c.liveRule << " to " << c.newRule;
        EXPECT_EQ(GetAppOptions().Synchronize, c.newRule);
    }
}

// A bad count is handled more mildly than a page that refuses: a message appears and the live
// count stays at 4, yet ApplyAll returns true and the other pages store their changes.
TEST_F(SettingsDialogTest, BackupCountOutsideOneToTenIsRefusedWhileTheOtherPagesApply)
{
    struct Case {
        const char* typed;
        const char* message;
    };
    for (const Case& c : {Case{"11", "Please enter an integer between 1 and 10."},
                          Case{"0", "Please enter an integer between 1 and 10."},
                          Case{"many", "Please enter an integer."}}) {
        // Both live values are reset because the round before has stored 1 for the Options page,
        // which would hide a failure to apply it this time.
        GetAppOptions().AutoBackUpSongVersion = 4;
        GetAppOptions().AutoOpenCueProperties = 0;
        OpenDialog();
        MessageBoxTestMode::Clear();
        Type(Ctrl<wxTextCtrl>(Songs(), IDC_SONGS_BACKUP_COUNT), c.typed);
        SetCheck(Ctrl<wxCheckBox>(Options(), IDC_OPTIONS_OPEN_IN_EDITOR), true);
        ASSERT_TRUE(dialog->ApplyAll()) << c.typed;
        ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u) << c.typed;
        EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, c.message);
        EXPECT_EQ(GetAppOptions().AutoBackUpSongVersion, 4) << c.typed << ": the refused count applied";
        EXPECT_EQ(GetAppOptions().AutoOpenCueProperties, 1) << c.typed << ": the other pages did not apply";
    }
    // Ten is the upper end of the range and must be accepted. It is typed into the dialog that has
    // just refused \"many\", so a refusal must not block a later, valid count.
    Type(Ctrl<wxTextCtrl>(Songs(), IDC_SONGS_BACKUP_COUNT), "10");
    Click(dialog, wxID_OK);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(GetAppOptions().AutoBackUpSongVersion, 10);
}

TEST_F(SettingsDialogTest, AnEmptiedBackupFolderTakesTheDefaultOnLeavingTheBox)
{
    wxTextCtrl* box = Ctrl<wxTextCtrl>(Songs(), IDC_SONGS_BACKUP_FOLDER);
    Type(box, "");
    // The focus event is made by hand, so the test does not depend on the window really having the
    // keyboard. The default folder that follows is built from MyCantaFolder, which SetUp pointed
    // at the test folder.
    wxFocusEvent leave(wxEVT_KILL_FOCUS, box->GetId());
    leave.SetEventObject(box);
    box->ProcessWindowEvent(leave);
    EXPECT_EQ(box->GetValue(), dir + "/V4/Song Library/Backup");
    ASSERT_TRUE(dialog->ApplyAll());
    EXPECT_EQ(GetAppOptions().SongBackupPath, dir + "/V4/Song Library/Backup");
}

TEST_F(SettingsDialogTest, RestoringSongDefaultsLeavesUnshownSearchFieldsUntilApply)
{
    CAppOptions& live = GetAppOptions();
    // There are eight fields but only seven rows in the list, so the last field has no check box.
    // The live start is the reverse of what the restored rows show: rows 0 and 1 off, the others
    // on.
    live.SearchFields = {0, 0, 1, 1, 1, 1, 1, 1};
    live.Synchronize = 2;
    live.LockSongLibrary = 1;
    OpenDialog();
    RestoreFromOptionsPage(0x10);

    wxListCtrl* search = Ctrl<wxListCtrl>(Songs(), IDC_SONGS_SEARCH_FIELDS);
    ASSERT_EQ(search->GetItemCount(), 7);
    for (int row = 0; row < 7; ++row)
        EXPECT_EQ(search->IsItemChecked(row), row < 2) << row;
    // At this point list and working copy differ: the list shows only rows 0 and 1 checked, while
    // all eight stored fields are 1. They are brought together only on Apply.
    EXPECT_EQ(working->SearchFields, (std::array<int, 8>{1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(Ctrl<wxChoice>(Songs(), IDC_SONGS_SYNCHRONIZE)->GetSelection(), 1);
    EXPECT_EQ(Ctrl<wxTextCtrl>(Songs(), IDC_SONGS_BACKUP_COUNT)->GetValue(), "3");
    wxListCtrl* options = Ctrl<wxListCtrl>(Songs(), IDC_SONGS_OPTIONS);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(options->IsItemChecked(row), row != 0) << row;
    EXPECT_TRUE(ApplyButton()->IsEnabled());

    ASSERT_TRUE(dialog->ApplyAll());
    // Apply writes the seven rows over the fields, giving 1, 1, 0, 0, 0, 0, 0, and leaves the
    // eighth at the 1 it had, since no row stands for it.
    EXPECT_EQ(GetAppOptions().SearchFields, (std::array<int, 8>{1, 1, 0, 0, 0, 0, 0, 1}));
}

// ---------------------------------------------------------------- Bibles page

TEST_F(SettingsDialogTest, ABibleFolderWithoutBiblesGivesAnEmptyList)
{
    wxStaticText* count = Ctrl<wxStaticText>(Bibles(), IDC_BIBLES_COUNT);
    EXPECT_EQ(count->GetLabel(), " 0 Bibles in library;  0 available");
    const wxString empty = dir + "/NoBibles/";
    wxFileName::Mkdir(empty);
    // A file that is no Bible gives the scan something to pass over, so the count of 0 does not
    // come merely from an empty folder.
    wxFFile(empty + "readme.txt", "w").Write("nothing here");
    Type(Ctrl<wxTextCtrl>(Bibles(), IDC_BIBLES_FOLDER), empty);
    ASSERT_TRUE(dialog->ApplyAll());
    EXPECT_EQ(GetAppOptions().BiblesLibraryFolder, empty);
    EXPECT_EQ(Bibles()->GetRowCount(), 0);
    EXPECT_EQ(count->GetLabel(), " 0 Bibles in library;  0 available");
    // Having no Bibles is published as an empty list, not as a null pointer, so readers can use
    // the result without a check.
    EXPECT_TRUE(GetBibleVersions()->empty());
}

TEST_F(SettingsDialogTest, BiblePageRequestsReachTheSongsPage)
{
    std::vector<wxString> starts;
    GetSettingsHooks().chooseFolder = [&](wxWindow*, const wxString& start, wxString& chosen) {
        starts.push_back(start);
        chosen = dir + "/Chosen/";
        return true;
    };
    wxFileName::Mkdir(dir + "/Chosen/");
    Click(Bibles(), IDC_BIBLES_FOLDER_BROWSE);
    Pump();
    EXPECT_EQ(working->BiblesLibraryFolder, dir + "/Chosen/");
    EXPECT_EQ(Ctrl<wxTextCtrl>(Bibles(), IDC_BIBLES_FOLDER)->GetValue(), dir + "/Chosen/");
    Click(Bibles(), IDC_BIBLES_BOOKBACKS_BROWSE);
    Pump();
    EXPECT_EQ(working->BookBacksParentFolder, dir + "/Chosen/");
    // Each browse starts from the folder then in force. The second expected start is read from the
    // live options, which still hold the old folder because only the working copy has changed.
    EXPECT_EQ(starts, (std::vector<wxString>{dir + "/Bibles/", GetAppOptions().BookBacksParentFolder}));
    // The tip of a folder box shows its folder until the user types into it.
    wxTextCtrl* folder = Ctrl<wxTextCtrl>(Bibles(), IDC_BIBLES_FOLDER);
    ASSERT_NE(folder->GetToolTip(), nullptr);
    EXPECT_EQ(folder->GetToolTip()->GetTip(), dir + "/Chosen/");
    Type(folder, "/typed");
    EXPECT_EQ(folder->GetToolTip(), nullptr);
}

TEST_F(SettingsDialogTest, SwitchedOffBiblesAreWrittenToTheSettingsFileOnApply)
{
    for (const char* name : {"Alpha", "Beta"}) {
        CBibleDatabaseWriter writer(dir + "/Bibles/" + name + ".msb", name, wxString(name).Left(2), false, true);
        ASSERT_TRUE(writer.IsOk()) << writer.GetError();
        writer.AddBook(100, "Genesis", 1);
        writer.AddVerse(100, 1, 1, "In the beginning");
        ASSERT_TRUE(writer.Commit()) << writer.GetError();
    }
    // The Bibles were written after the dialog had opened, so its list has to be read again.
    Click(Bibles(), IDC_BIBLES_REFRESH);
    Pump();
    ASSERT_EQ(Bibles()->GetRowCount(), 2);
    wxStaticText* count = Ctrl<wxStaticText>(Bibles(), IDC_BIBLES_COUNT);
    EXPECT_EQ(count->GetLabel(), " 2 Bibles in library;  2 available");
    // Row 1 is Beta. The count line follows the check at once, but the published list and the
    // settings file are looked at only after Apply.
    Bibles()->GetList()->CheckItem(1, false);
    EXPECT_EQ(count->GetLabel(), " 2 Bibles in library;  1 available");
    ASSERT_TRUE(dialog->ApplyAll());

    const auto versions = GetBibleVersions();
    ASSERT_EQ(versions->size(), 2u);
    EXPECT_EQ((*versions)[1].name, "Beta");
    EXPECT_EQ((*versions)[1].available, 0);
    EXPECT_EQ((*versions)[0].available, 1);
    CProfileFile ini(GetSettingsIniPath());
    // The folder holds two Bibles, yet \"Versions\" reads 1, and entry 1 holds the path of Beta,
    // the one switched off.
    EXPECT_EQ(ini.GetInt("Bibles", "Versions", -1), 1);
    EXPECT_EQ(ini.GetString("Bible Version 1", "Path"), (*versions)[1].path);
    // The published list belongs to the whole process and TearDown leaves it alone, so it is
    // emptied here for the tests that follow.
    PublishBibleVersions({});
}

TEST(BibleLibraryPage, CountLineFollowsTheChecksOnceTheListIsKnown)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bibles");
    auto* page = new CPageSettingsBibles(frame);
    wxListCtrl* list = Ctrl<wxListCtrl>(page, IDC_BIBLES_LIST);
    wxStaticText* count = Ctrl<wxStaticText>(page, IDC_BIBLES_COUNT);
    // Puts a row in the control before the page has been given any versions. Its check event must
    // not produce a count line from a list the page does not know yet.
    list->InsertItem(0, "KJV");
    list->CheckItem(0, true);
    EXPECT_EQ(count->GetLabel(), "") << "no list yet: the line stays as it is";

    CBibleDescArray versions;
    for (const char* name : {"KJV", "RVR", "WEB"}) {
        CBibleDesc desc;
        desc.name = name;
        desc.path = wxString("/bibles/") + name + ".db";
        // RVR starts switched off, so the line reads 3 in the library and 2 available. Checking it
        // gives 3, and unchecking rows 0 and 2 then leaves 1.
        desc.available = wxString(name) != "RVR";
        versions.push_back(desc);
    }
    page->ShowVersions(versions);
    EXPECT_EQ(page->GetRowCount(), 3);
    EXPECT_EQ(page->GetRowPath(1), "/bibles/RVR.db");
    EXPECT_EQ(count->GetLabel(), " 3 Bibles in library;  2 available");
    list->CheckItem(1, true);
    EXPECT_EQ(count->GetLabel(), " 3 Bibles in library;  3 available");
    list->CheckItem(0, false);
    list->CheckItem(2, false);
    EXPECT_EQ(count->GetLabel(), " 3 Bibles in library;  1 available");
    frame->Destroy();
}

// ---------------------------------------------------------------- Options page

TEST_F(SettingsDialogTest, OptionsApplyWithoutChangesKeepsEveryField)
{
    CAppOptions& live = GetAppOptions();
    live.AutoOpenCueProperties = 1;
    live.DoNotShowApplyTemplateDialog = 1;
    live.DoNotShowApplyDefaultStyleDialog = 0;
    live.WarnDeleteStageText = 0;
    live.WarnDownloadSongSelectSong = 0;
    live.ClickToFire = 1;
    // `live` is a reference to the global options, so a separate copy is needed to compare with
    // after Apply. The fields set above mix 0 and 1, which would show a value that is flipped on
    // its way through a check box and back.
    const CAppOptions before(live);
    OpenDialog();
    ASSERT_TRUE(dialog->ApplyAll());
    EXPECT_EQ(live.AutoOpenCueProperties, before.AutoOpenCueProperties);
    EXPECT_EQ(live.DoNotShowApplyTemplateDialog, before.DoNotShowApplyTemplateDialog);
    EXPECT_EQ(live.DoNotShowApplyDefaultStyleDialog, before.DoNotShowApplyDefaultStyleDialog);
    EXPECT_EQ(live.WarnDeleteStageText, before.WarnDeleteStageText);
    EXPECT_EQ(live.WarnDownloadSongSelectSong, before.WarnDownloadSongSelectSong);
    EXPECT_EQ(live.ClickToFire, before.ClickToFire);
    EXPECT_EQ(live.Synchronize, before.Synchronize);
    EXPECT_EQ(live.SearchFields, before.SearchFields);
    EXPECT_EQ(live.AutoBackUpSongVersion, before.AutoBackUpSongVersion);
    EXPECT_EQ(live.CCLI_License, before.CCLI_License);
    EXPECT_EQ(SongLibraryPath, libraryA);
    // Applying without a change must not trigger an update of the song cues either.
    EXPECT_EQ(songUpdates, 0);
}

// One stored number covers three controls: 0 is single click, 1 is double click and 2 is firing
// switched off. While it is off the radio buttons are disabled but keep their choice, so switching
// it on again brings back 1 rather than falling to 0.
TEST_F(SettingsDialogTest, ViewerFiringOffStoresTwoAndBackRestoresTheClick)
{
    GetAppOptions().ClickToFire = 1;
    OpenDialog();
    wxCheckBox* enable = Ctrl<wxCheckBox>(Options(), IDC_OPTIONS_VIEWER_FIRING);
    wxRadioButton* single = Ctrl<wxRadioButton>(Options(), IDC_OPTIONS_SINGLE_CLICK);
    wxRadioButton* twice = Ctrl<wxRadioButton>(Options(), IDC_OPTIONS_DOUBLE_CLICK);
    EXPECT_TRUE(enable->GetValue());
    EXPECT_TRUE(twice->GetValue());
    SetCheck(enable, false);
    EXPECT_FALSE(single->IsEnabled());
    EXPECT_FALSE(twice->IsEnabled());
    ASSERT_TRUE(dialog->ApplyAll());
    EXPECT_EQ(GetAppOptions().ClickToFire, 2);
    GetAppOptions().Save(OPTGROUP_CONTROL);
    EXPECT_EQ(CProfileFile(GetSettingsIniPath()).GetInt("CantaMonitors", "ClickToFire", -1), 2);

    SetCheck(enable, true);
    EXPECT_TRUE(twice->IsEnabled());
    ASSERT_TRUE(dialog->ApplyAll());
    EXPECT_EQ(GetAppOptions().ClickToFire, 1);
    single->SetValue(true);
    Send(single, wxEVT_RADIOBUTTON, 1);
    ASSERT_TRUE(dialog->ApplyAll());
    EXPECT_EQ(GetAppOptions().ClickToFire, 0);
}

TEST_F(SettingsDialogTest, AClickToFireOutsideTheRangeLeavesTheViewerControlsAsMade)
{
    // 7 is none of the three known values 0, 1 and 2. The page must leave the controls alone on
    // loading, and on Apply hand the 7 back instead of replacing it with what the controls happen
    // to show.
    GetAppOptions().ClickToFire = 7;
    OpenDialog();
    // A second page, left as its constructor made it, supplies the expected state, so the test
    // does not need to spell out the initial look. It is a child of the main frame and goes away
    // with it.
    auto* fresh = new CPageSettingsControl(frame);
    for (int id : {IDC_OPTIONS_VIEWER_FIRING, IDC_OPTIONS_SINGLE_CLICK, IDC_OPTIONS_DOUBLE_CLICK}) {
        wxWindow* shown = Ctrl<wxWindow>(Options(), id);
        wxWindow* made = Ctrl<wxWindow>(fresh, id);
        EXPECT_EQ(shown->IsEnabled(), made->IsEnabled()) << id;
    }
    EXPECT_EQ(Ctrl<wxCheckBox>(Options(), IDC_OPTIONS_VIEWER_FIRING)->GetValue(),
              Ctrl<wxCheckBox>(fresh, IDC_OPTIONS_VIEWER_FIRING)->GetValue());
    ASSERT_TRUE(dialog->ApplyAll());
    EXPECT_EQ(GetAppOptions().ClickToFire, 7);
}

TEST_F(SettingsDialogTest, RestoreDefaultsOnTheOptionsPage)
{
    working->AutoOpenCueProperties = 1;
    working->DoNotShowApplyTemplateDialog = 1;
    working->DoNotShowApplyDefaultStyleDialog = 1;
    working->WarnDeleteStageText = 0;
    working->WarnDownloadSongSelectSong = 0;
    working->ClickToFire = 2;
    // The values above went straight into the working copy, so the controls have to be refilled
    // from it before the restore can be seen to change them.
    Options()->LoadControls();
    // Sends the restore request directly to the dialog, with the group flag as the event's
    // integer, and so skips the restore dialog that RestoreFromOptionsPage goes through.
    wxCommandEvent restore(EVT_RESTORE_DEFAULTS, 0x8064);
    restore.SetInt(0x08);
    dialog->GetEventHandler()->ProcessEvent(restore);
    for (int id : {IDC_OPTIONS_WARN_TEMPLATE, IDC_OPTIONS_WARN_FORMAT, IDC_OPTIONS_WARN_STAGE_TEXT})
        EXPECT_TRUE(Ctrl<wxCheckBox>(Options(), id)->GetValue()) << id;
    EXPECT_FALSE(Ctrl<wxCheckBox>(Options(), IDC_OPTIONS_WARN_SONGSELECT)->GetValue());
    EXPECT_FALSE(Ctrl<wxCheckBox>(Options(), IDC_OPTIONS_OPEN_IN_EDITOR)->GetValue());
    EXPECT_TRUE(Ctrl<wxRadioButton>(Options(), IDC_OPTIONS_SINGLE_CLICK)->GetValue());
    // ClickToFire was 2, which disables the radio buttons. Restoring it to 0 has to enable them
    // again as well as select single click.
    EXPECT_TRUE(Ctrl<wxRadioButton>(Options(), IDC_OPTIONS_SINGLE_CLICK)->IsEnabled());
    EXPECT_TRUE(ApplyButton()->IsEnabled());
    EXPECT_EQ(working->ClickToFire, 0);
}

TEST_F(SettingsDialogTest, ClearHistoryWritesTheEmptiedListsOnlyAfterYes)
{
    LoadRecentValueLists();
    GetRecentValueList(MRU_GRAPHIC).AddItem("/p/a.png", MRU_SOURCE_FILE, false);
    // Saved first so that the settings file holds an entry. Otherwise the check for its removal
    // would pass with nothing done.
    SaveRecentValueLists();
    // Opens the profile anew on each call, so it shows what has reached the settings file and not
    // what the lists hold in memory. An empty optional means the key is absent.
    auto stored = [] { return CProfileFile(GetSettingsIniPath()).Find("Properties MRU", "MRUGraphic1"); };
    ASSERT_TRUE(stored().has_value());

    MessageBoxTestMode::QueueAnswer(IDNO);
    Click(Options(), IDC_OPTIONS_CLEAR_HISTORY);
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "Are you sure you want to clear history?");
    // After No, both the stored entry and the list in memory must remain; after Yes, both must be
    // gone without any Apply, as clearing the history does not wait for the dialog to close.
    EXPECT_TRUE(stored().has_value());
    EXPECT_FALSE(GetRecentValueList(MRU_GRAPHIC).empty());

    MessageBoxTestMode::QueueAnswer(IDYES);
    Click(Options(), IDC_OPTIONS_CLEAR_HISTORY);
    EXPECT_FALSE(stored().has_value());
    EXPECT_TRUE(GetRecentValueList(MRU_GRAPHIC).empty());
}

} // namespace
