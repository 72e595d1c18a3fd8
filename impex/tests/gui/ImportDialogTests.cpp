// The import and export dialogs under a display: the chain of kind, path, options, run
// and results with Back and Cancel, the layout test of a chosen library, the options'
// group button, and the export's prompt and status dialog.
#include "controls/gui/IconButton.h"
#include "controls/gui/OtherListControls.h"
#include "impex/SongExport.h"
#include "impex/gui/ExportDialogs.h"
#include "impex/gui/ImpexExec.h"
#include "impex/gui/ImpexResult.h"
#include "impex/gui/ImportDialogs.h"
#include "impex/tests/ImpexTestSupport.h"
#include "library/SongLibrary.h"
#include "library/SongTable.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/FileDialogs.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

#include <wx/eventfilter.h>
#include <wx/filectrl.h>
#include <wx/textctrl.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/timer.h>

#include <memory>

namespace {

// Plays the user: every few milliseconds hands the visible modal dialog to act. Each
// tick is a timer of its own, so a tick that opens a nested dialog still lets the next
// ticks run.
class ModalDriver {
public:
    // Arms the first tick at once, but timers fire only while an event loop runs. Build the driver
    // before the ShowModal call it serves, since that call blocks until the driver closes the
    // dialog.
    explicit ModalDriver(std::function<void(wxDialog&)> act) : m_act(std::move(act)) { Schedule(); }
    // The timer handlers hold this object's address, so the flag is set and the timers are stopped
    // before the members go. The driver must outlive the modal call it serves.
    ~ModalDriver()
    {
        m_stopped = true;
        for (auto& timer : m_timers) timer->Stop();
    }

private:
    // Takes the last match because wxWidgets appends a top-level window to this list when it is
    // created. With nested dialogs that is normally the innermost one, which is the one that can
    // take input.
    static wxDialog* ActiveModal()
    {
        wxDialog* found = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal() && dialog->IsShown())
                found = dialog;
        return found;
    }
    // Adds a one-shot timer of 30 ms. Spent timers stay in m_timers until the driver goes, because
    // a timer must not be destroyed while its own handler is still on the stack.
    void Schedule()
    {
        if (m_stopped) return;
        auto timer = std::make_unique<wxTimer>();
        timer->Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (m_stopped) return;
            // The next tick is armed before the action. The action may block inside a nested
            // ShowModal, and without a tick already waiting nobody would answer that dialog.
            Schedule();
            // m_last names the dialog whose action is still running, so a tick that arrives during
            // a nested event loop does not act on it again. It is cleared afterwards, so a dialog
            // that stays open gets its turn again on a later tick.
            if (wxDialog* dialog = ActiveModal(); dialog && dialog != m_last) {
                m_last = dialog;
                m_act(*dialog);
                m_last = nullptr;
            }
        });
        timer->StartOnce(30);
        m_timers.push_back(std::move(timer));
    }

    std::function<void(wxDialog&)> m_act;
    std::vector<std::unique_ptr<wxTimer>> m_timers;
    wxDialog* m_last = nullptr;
    bool m_stopped = false;
};

// Sends the click through the button, from where it travels up to the dialog's handlers. It does
// not look at whether the button is enabled, so tests check that separately. A missing button
// fails the test but returns from this helper alone; the caller goes on.
void Press(wxWindow& dialog, int id)
{
    wxWindow* button = dialog.FindWindow(id);
    ASSERT_TRUE(button) << id;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

class ImportDialogTest : public ImpexTest {
protected:
    // The shared engine is set up as an import into the fixture's own library. Tests that export
    // make an engine of their own.
    void SetUp() override
    {
        ImpexTest::SetUp();
        engine.IsImport = true;
        engine.LibraryPath = path;
        DuplicateAnswer = DUPLICATE_OVERWRITE;
    }
    // The hooks are global and capture locals of the test body, so they are emptied before the
    // next test.
    void TearDown() override
    {
        SetImpexDialogHooks({});
        ImpexTest::TearDown();
    }

    // Builds a library in the version-4 layout, which the true argument selects; the version-3
    // source further down passes false. It holds one song, so a full import leaves a count of 1.
    wxString Source()
    {
        return MakeSourceLibrary(dir + "/source.db", true, {{"S-1", "Source song", "", false, {}}});
    }

    CImportExportEngine engine;
};

} // namespace

TEST_F(ImportDialogTest, FirstUseSelectsSongDataFile)
{
    CDBImportDlg dialog(&engine);
    EXPECT_EQ(dialog.GetTitle(), "Import Songs");
    ASSERT_EQ(dialog.GetKindList()->GetCount(), 9u);
    EXPECT_EQ(dialog.GetKindList()->GetSelection(), 0);
    EXPECT_EQ(dialog.GetKindList()->GetString(0), "Song data file");
    EXPECT_EQ(dialog.GetKindList()->GetString(8), "INSTANT Song Presenter");
    // Building the dialog is enough to set the kind in the engine, and choosing a row writes the
    // new kind through at once, without OK.
    EXPECT_EQ(engine.Kind, IMPEX_LIBRARY_V4);
    dialog.SelectRow(3);
    EXPECT_EQ(engine.Kind, IMPEX_SERVADEX);

    CImportExportEngine exporting;
    exporting.IsImport = false;
    CDBImportDlg exportDialog(&exporting);
    EXPECT_EQ(exportDialog.GetTitle(), "Export Songs");
    ASSERT_EQ(exportDialog.GetKindList()->GetCount(), 3u);
    EXPECT_EQ(exportDialog.GetKindList()->GetString(1), "Song data file v3");
}

TEST_F(ImportDialogTest, BackAndCancelAtEachStep)
{
    const wxString source = Source();
    std::vector<std::string> seen;
    // The counters decide the answers. Path visit 1 presses Back, visit 2 chooses the file, and
    // options visit 1 presses Back. Path visit 3 goes straight on, and options visit 2 cancels.
    // That gives the seven entries expected in seen.
    int paths = 0, options = 0;
    ModalDriver user([&](wxDialog& dialog) {
        if (auto* kinds = dynamic_cast<CDBImportDlg*>(&dialog)) {
            seen.push_back("kind");
            kinds->OnOK();
        } else if (auto* pathDialog = dynamic_cast<CImpexPathDialog*>(&dialog)) {
            seen.push_back("path");
            if (++paths == 1) {
                Press(dialog, CImpexPathDialog::IDC_BACK);
                return;
            }
            // The file is chosen on the second visit alone. On the third, the Next check passes
            // only if the earlier choice survived the way back from the options.
            if (paths == 2) pathDialog->ChooseLibraryFile(source);
            EXPECT_TRUE(pathDialog->GetNextButton()->IsEnabled());
            pathDialog->OnOK();
        } else if (dynamic_cast<CImportCVDataDlg*>(&dialog)) {
            seen.push_back("options");
            Press(dialog, ++options == 1 ? int(CImportCVDataDlg::IDC_BACK) : int(wxID_CANCEL));
        }
    });
    CDBImportDlg dialog(&engine);
    // A Cancel deep in the chain comes out of the first dialog's ShowModal, so the caller sees one
    // result for the whole chain.
    EXPECT_EQ(dialog.ShowModal(), IMPEX_END_CANCEL);
    EXPECT_EQ(seen, (std::vector<std::string>{"kind", "path", "kind", "path", "options", "path", "options"}));
    EXPECT_EQ(SongCount(), 0);
}

TEST_F(ImportDialogTest, ImportRunsAndShowsItsResults)
{
    const wxString source = Source();
    int results = 0;
    ModalDriver user([&](wxDialog& dialog) {
        if (auto* kinds = dynamic_cast<CDBImportDlg*>(&dialog)) {
            kinds->OnOK();
        } else if (auto* pathDialog = dynamic_cast<CImpexPathDialog*>(&dialog)) {
            pathDialog->ChooseLibraryFile(source);
            pathDialog->OnOK();
        } else if (auto* optionsDialog = dynamic_cast<CImportCVDataDlg*>(&dialog)) {
            // Pressed at once: every song, no groups.
            EXPECT_TRUE(optionsDialog->GetRadio(CImportCVDataDlg::IDC_IMPORT_ALL)->GetValue());
            // The ways to recognise a duplicate have no use while every song is imported, so they
            // stay disabled until "Skip duplicates" is chosen.
            EXPECT_FALSE(optionsDialog->GetRadio(CImportCVDataDlg::IDC_BY_TITLE)->IsEnabled());
            Press(dialog, wxID_OK);
        } else if (auto* result = dynamic_cast<CImpexResult*>(&dialog)) {
            ++results;
            EXPECT_EQ(result->GetMainList()->GetItemCount(), 1);
            result->EndModal(wxID_OK);
        }
    });
    CDBImportDlg dialog(&engine);
    EXPECT_EQ(dialog.ShowModal(), IMPEX_END_OK);
    EXPECT_EQ(results, 1);
    EXPECT_EQ(SongCount(), 1);
    EXPECT_TRUE(engine.ImportAll);
    EXPECT_TRUE(engine.GroupNames.empty());
}

TEST_F(ImportDialogTest, LibraryLayoutsDecideTheNextStep)
{
    engine.Kind = IMPEX_LIBRARY_V4;
    // One dialog serves all the import cases below, which also shows that a refused file leaves it
    // ready for the next choice.
    CImpexPathDialog pathDialog(&engine);
    EXPECT_EQ(pathDialog.GetCaptionText(), "Select Song Data File");
    EXPECT_FALSE(pathDialog.GetNextButton()->IsEnabled());

    // Onto itself: refused.
    EXPECT_FALSE(pathDialog.ChooseLibraryFile(path));
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "You cannot import the song database onto itself");
    EXPECT_TRUE(engine.Path.empty());

    // Not a library (-1), no base columns (0): 51755, and the dialog stays.
    MessageBoxTestMode::Clear();
    // Choosing takes even a junk file and returns true; the layout is tested in OnOK. The message
    // count of 3 below therefore comes from three OnOK calls.
    ASSERT_TRUE(pathDialog.ChooseLibraryFile(WriteBytes("junk.db", "junk")));
    pathDialog.OnOK();
    const wxString other = dir + "/other.db";
    {
        // The block ends the session before the dialog opens the same file.
        CDbSession s;
        ASSERT_TRUE(CreateDatabaseFile(s, other));
        ExecuteSql(s, "CREATE TABLE Songs(Title TEXT)");
    }
    pathDialog.ChooseLibraryFile(other);
    pathDialog.OnOK();
    // A version-2 library: refused.
    const wxString v2 = dir + "/v2.db";
    {
        CDbSession s;
        ASSERT_TRUE(CreateDatabaseFile(s, v2));
        // A table with these columns is recognised as version 2, which has a message of its own,
        // unlike the Title-only table above.
        ExecuteSql(s, "CREATE TABLE Songs(Record INTEGER, SongID TEXT, Title TEXT, Author TEXT, Copyright TEXT,"
                      " CCLI TEXT, Notes TEXT, Hymnal TEXT)");
    }
    pathDialog.ChooseLibraryFile(v2);
    pathDialog.OnOK();
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 3u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "The selected file isn't in Cantivo Song Library format.");
    EXPECT_EQ(MessageBoxTestMode::Shown()[1].text, "The selected file isn't in Cantivo Song Library format.");
    EXPECT_EQ(MessageBoxTestMode::Shown()[2].text, "The selected file is in Cantivo v2 Song Library format.");
    EXPECT_EQ(engine.Kind, IMPEX_LIBRARY_V4);

    // The other program's library file, whatever it holds, is no song data file: 51755.
    MessageBoxTestMode::Clear();
    const wxString iws = dir + "/IWSDATA.mdb";
    // The content is a valid version-4 library, the same as imports well elsewhere, so the refusal
    // can come only from the file's name.
    ASSERT_TRUE(wxCopyFile(Source(), iws));
    pathDialog.ChooseLibraryFile(iws);
    pathDialog.OnOK();
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "The selected file isn't in Cantivo Song Library format.");
    EXPECT_EQ(engine.Kind, IMPEX_LIBRARY_V4);

    // A version-3 library is read as kind 0; the options dialog follows.
    const wxString v3 = MakeSourceLibrary(dir + "/v3.db", false, {{"V3", "Three", "", false, {}}});
    bool optionsShown = false;
    // The refusals above ended in recorded messages. This file is accepted, so OnOK opens the
    // options dialog and would wait there without a driver to cancel it.
    ModalDriver user([&](wxDialog& dialog) {
        if (dynamic_cast<CImportCVDataDlg*>(&dialog)) {
            optionsShown = true;
            Press(dialog, wxID_CANCEL);
        }
    });
    pathDialog.ChooseLibraryFile(v3);
    // Empties the record before OnOK, so that the check below speaks of this file alone. The
    // export case after it also counts from here.
    MessageBoxTestMode::Clear();
    pathDialog.OnOK();
    EXPECT_TRUE(optionsShown);
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    // The layout found in the file overrides the kind chosen in the list: the engine went in with
    // version 4.
    EXPECT_EQ(engine.Kind, IMPEX_LIBRARY_V3);

    // Exporting as version 4 into a version-3 file: refused.
    CImportExportEngine exporting;
    exporting.IsImport = false;
    exporting.Kind = IMPEX_LIBRARY_V4;
    CImpexPathDialog exportDialog(&exporting);
    EXPECT_EQ(exportDialog.GetTitle(), "Export Songs");
    EXPECT_EQ(exportDialog.GetCaptionText(), "Choose Destination File");
    EXPECT_TRUE(exportDialog.GetHintText().Contains(".db"));
    exportDialog.ChooseTarget(v3);
    exportDialog.OnOK();
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "The selected file is in Cantivo v3 Song Library format.");
}

TEST_F(ImportDialogTest, KindTextsAndTheSongSelectLink)
{
    engine.Kind = IMPEX_SONG_SEARCH;
    {
        // No hooks are set yet, so there is no help page to open and no Help command to run. The
        // link is hidden and the Help button disabled.
        CImpexPathDialog withoutBook(&engine);
        EXPECT_EQ(withoutBook.GetCaptionText(), "Select SongSelect Text File");
        EXPECT_FALSE(withoutBook.GetLink()->IsShown());
        EXPECT_FALSE(withoutBook.FindWindow(wxID_HELP)->IsEnabled());
    }
    wxString opened;
    int helpShown = 0;
    ImpexDialogHooks hooks;
    hooks.openHelpPage = [&](const wxString& page) { opened = page; };
    hooks.showHelp = [&] { ++helpShown; };
    SetImpexDialogHooks(hooks);
    CImpexPathDialog withBook(&engine);
    EXPECT_TRUE(withBook.GetLink()->IsShown());
    // The link reacts to the mouse button going down, so a button event from Press would not do
    // here.
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    withBook.GetLink()->ProcessWindowEvent(click);
    EXPECT_EQ(opened, "songselectlink.htm");
    // Help in each dialog of the chain is the Help command (the run's help context).
    {
        CDBImportDlg kinds(&engine);
        CImportCVDataDlg options(&engine);
        // The options dialog has its controls only after Create, while the other two have them
        // once constructed. The list type below is spelled out because the three pointers have
        // different types.
        ASSERT_TRUE(options.Create(nullptr));
        for (wxWindow* dialog : std::initializer_list<wxWindow*>{&kinds, &withBook, &options}) {
            ASSERT_TRUE(dialog->FindWindow(wxID_HELP)->IsEnabled());
            Press(*dialog, wxID_HELP);
        }
    }
    EXPECT_EQ(helpShown, 3);

    // Song files: Next follows the chosen files.
    engine.Kind = IMPEX_SONG_TEXT_FILE;
    CImpexPathDialog files(&engine);
    // Only the beginning is compared, as the shown hint can carry line breaks that the string
    // resource does not have.
    EXPECT_EQ(files.GetHintText().Left(40), wxString(ImpexString(918)).Left(40));
    files.ChooseFiles(wxArrayString());
    EXPECT_FALSE(files.GetNextButton()->IsEnabled());
    wxArrayString two;
    two.Add(dir + "/a.txt");
    two.Add(dir + "/b.txt");
    files.ChooseFiles(two);
    EXPECT_TRUE(files.GetNextButton()->IsEnabled());
    // The field shows bare file names joined by a comma and a blank; the folder is left out.
    EXPECT_EQ(files.GetPathText(), "a.txt, b.txt");
    EXPECT_EQ(engine.SourceFiles.size(), 2u);

    // Servadex without a stored folder or tables anywhere: "SD" in the home folder.
    engine.Kind = IMPEX_SERVADEX;
    CImpexPathDialog servadex(&engine);
    EXPECT_TRUE(servadex.GetPathText().EndsWith("/SD/"));
    EXPECT_TRUE(servadex.GetNextButton()->IsEnabled());
    // The default folder is also written to the engine, so Next can be used without any choice by
    // the user.
    EXPECT_EQ(engine.Path, servadex.GetPathText());
}

TEST_F(ImportDialogTest, GroupButtonFollowsTheLibraryAndGroupsAreJoined)
{
    ExecuteSql(Lib(), "INSERT INTO Groups(Name) VALUES('Advent'), ('Easter'), ('Lent')");
    int managerRuns = 0;
    ImpexDialogHooks hooks;
    // Stands in for the group manager: it adds a fourth group behind the dialog's back, so the
    // list shows four rows only if it is read again afterwards.
    hooks.runSongGroupManager = [&](wxWindow*) {
        ++managerRuns;
        ExecuteSql(Lib(), "INSERT INTO Groups(Name) VALUES('Harvest')");
        return true;
    };
    SetImpexDialogHooks(hooks);
    CImportCVDataDlg options(&engine);
    ASSERT_TRUE(options.Create(nullptr));
    EXPECT_TRUE(options.GetAddGroupButton()->IsEnabled());
    TheSongLibrary().SetLocked(true);
    // No event loop runs here, so the update-UI pass that sets the button's state has to be asked
    // for by hand after each change of the lock.
    options.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(options.GetAddGroupButton()->IsEnabled());
    // The library object is shared and the import below writes to it, so the lock is taken off
    // again.
    TheSongLibrary().SetLocked(false);
    options.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(options.GetAddGroupButton()->IsEnabled());

    Press(options, CImportCVDataDlg::IDC_ADD_GROUP);
    EXPECT_EQ(managerRuns, 1);
    ASSERT_EQ(options.GetGroupList()->GetItemCount(), 4);
    // The rows are in name order: Advent, Easter, Harvest, Lent. Row 2 is therefore Harvest,
    // although it was inserted last, and rows 0 and 2 give "Advent,Harvest".
    options.GetGroupList()->CheckItem(0, true);
    options.GetGroupList()->CheckItem(2, true);

    // "Skip duplicates" enables the two definitions and picks the title.
    wxCommandEvent radio(wxEVT_RADIOBUTTON, CImportCVDataDlg::IDC_SKIP_DUPLICATES);
    // Sending the event does not itself check the radio button, so the state seen afterwards is
    // the work of the dialog's handler.
    options.GetRadio(CImportCVDataDlg::IDC_SKIP_DUPLICATES)->ProcessWindowEvent(radio);
    EXPECT_TRUE(options.GetRadio(CImportCVDataDlg::IDC_BY_TITLE)->IsEnabled());
    EXPECT_TRUE(options.GetRadio(CImportCVDataDlg::IDC_BY_TITLE)->GetValue());

    // Kind and path are set after the dialog was created, and RunImport still uses them: it reads
    // the engine when the run starts.
    engine.Kind = IMPEX_LIBRARY_V4;
    engine.Path = Source();
    options.RunImport(false);
    EXPECT_FALSE(engine.ImportAll);
    EXPECT_TRUE(engine.DuplicatesByTitle);
    // The names are joined by a comma without a blank, and the run puts the song into both groups.
    EXPECT_EQ(engine.GroupNames, "Advent,Harvest");
    EXPECT_EQ(GroupsOf(RecordOf("Source song")), (std::vector<std::string>{"Advent", "Harvest"}));
}

TEST_F(ImportDialogTest, WindowlessImportTakesTheDefaults)
{
    engine.Kind = IMPEX_LIBRARY_V4;
    engine.Path = Source();
    // Create is not called, so there are no radio buttons to read. RunImport must then fall back
    // on importing every song with no duplicate test by title.
    CImportCVDataDlg options(&engine);
    options.RunImport(false);
    EXPECT_TRUE(engine.ImportAll);
    EXPECT_FALSE(engine.DuplicatesByTitle);
    EXPECT_EQ(SongCount(), 1);
}

TEST_F(ImportDialogTest, ExportPromptStatusAndScope)
{
    // Escape on the prompt skips the song.
    {
        // AskDuplicate runs its own modal loop, so the driver has to exist before the call. The
        // block stops it before the next part.
        ModalDriver user([](wxDialog& dialog) {
            if (dynamic_cast<CDialogExportDublicate*>(&dialog)) {
                wxKeyEvent key(wxEVT_CHAR_HOOK);
                key.m_keyCode = WXK_ESCAPE;
                dialog.ProcessWindowEvent(key);
            }
        });
        CExportWindows windows(nullptr);
        EXPECT_EQ(windows.AskDuplicate("Song (S-1)"), DUPLICATE_SKIP);
    }

    // Without a current song only the other scopes are offered.
    CImportExportEngine exporting;
    exporting.IsImport = false;
    {
        CDBExportDlg scope(&exporting);
        EXPECT_FALSE(scope.GetRadio(CExportScopeDialog::IDC_CURRENT)->IsEnabled());
        // Scope 1 takes every song and is the start value when there is no current song. Scope 2
        // takes the selected records and is of no use while none are selected, so Export is
        // disabled for it.
        EXPECT_EQ(scope.GetScope(), 1);
        scope.ChooseScope(2);
        EXPECT_FALSE(scope.GetExportButton()->IsEnabled());
        scope.ChooseScope(1);
        EXPECT_TRUE(scope.GetExportButton()->IsEnabled());
    }

    // Select: songs chosen give scope 2 with their count and Export; a cancelled
    // selector keeps both. The text export steps aside while the selector runs.
    {
        ImpexDialogHooks saved = GetImpexDialogHooks();
        ImpexDialogHooks hooks = saved;
        // What the selector returns: 1 for songs chosen, 2 for cancelled. The lambda holds it by
        // reference, so the test changes it between calls. The count goes 0 after the first
        // cancel, 3 after the choice, and stays 3 after the second cancel.
        int answer = 2;
        bool shownDuring = true;
        CExportTextDlg text(&exporting);
        hooks.runSongSelector = [&](CImportExportEngine& engine, wxWindow* parent) {
            shownDuring = parent && parent->IsShown();
            if (answer == 1) {
                // The selector writes its choice straight into the engine; the dialog takes the
                // count of 3 from there.
                engine.SelectedRecords = {5, 6, 7};
                engine.SelectedCount = 3;
            }
            return answer;
        };
        SetImpexDialogHooks(hooks);
        text.Show();
        text.ChooseScope(2);
        text.OnSelect();
        EXPECT_FALSE(shownDuring) << "hidden while the selector runs";
        EXPECT_TRUE(text.IsShown());
        EXPECT_EQ(text.GetSelectedCount(), 0);
        EXPECT_FALSE(text.GetExportButton()->IsEnabled());
        answer = 1;
        text.OnSelect();
        EXPECT_EQ(text.GetScope(), 2);
        EXPECT_EQ(text.GetSelectedCount(), 3);
        EXPECT_TRUE(text.GetExportButton()->IsEnabled());
        answer = 2;
        text.OnSelect();
        EXPECT_EQ(text.GetSelectedCount(), 3) << "a cancelled selector keeps the count";
        text.Hide();
        // The hook captures locals of this block, so the saved set goes back before they end.
        SetImpexDialogHooks(saved);
    }

    // Nine songs go without the status dialog, ten with it.
    for (int i = 1; i <= 10; ++i) {
        // The titles are the key: the loop below finds the records again by "Export 1" to "Export
        // 10".
        const int record = InsertSongRecord(wxString::Format("E-%d", i), wxString::Format("Export %d", i), "", "", "",
                                            "", "", 0, 0, 0, wxString());
        InsertVerseRow(nullptr, record, 0, 1, "words", true);
    }
    // The status display runs the export as soon as it shows (without timers), so it is
    // seen through its show event.
    struct StatusSpy : wxEventFilter {
        int shown = 0;
        // The filter sees the events of the whole program, so it is registered for the life of the
        // spy and removed before the object goes. Each pass of the loop has its own.
        StatusSpy() { wxEvtHandler::AddFilter(this); }
        ~StatusSpy() override { wxEvtHandler::RemoveFilter(this); }
        int FilterEvent(wxEvent& event) override
        {
            // wxWidgets sends this event for hiding as well as for showing. That is why shown is
            // set to 1 and not counted up.
            if (event.GetEventType() == wxEVT_SHOW && dynamic_cast<CExportStatus*>(event.GetEventObject()))
                shown = 1;
            // Lets the event go on to its normal handlers, so that watching changes nothing.
            return Event_Skip;
        }
    };
    // One count on either side of the limit: 9 must leave the spy at 0 and 10 must set it to 1.
    for (const auto& [count, file] : {std::pair{9, "nine.db"}, std::pair{10, "ten.db"}}) {
        StatusSpy spy;
        ModalDriver user([&](wxDialog& dialog) {
            if (auto* result = dynamic_cast<CImpexResult*>(&dialog)) result->EndModal(wxID_OK);
        });
        CImportExportEngine run;
        run.IsImport = false;
        run.Kind = IMPEX_LIBRARY_V4;
        run.Scope = 2;
        for (int i = 1; i <= count; ++i) run.SelectedRecords.push_back(RecordOf(wxString::Format("Export %d", i)));
        const wxString target = dir + "/" + file;
        // The path dialog is bypassed here, so the target library is made by hand before the
        // export writes into it.
        ASSERT_TRUE(CreateSongLibraryFile(target));
        CExportWindows windows(nullptr);
        // The engine gets a plain pointer, so the windows object must live until the export has
        // returned.
        run.ExportUi = &windows;
        ASSERT_TRUE(run.ExportSongsToDatabase(target));
        EXPECT_EQ(spy.shown, count >= 10 ? 1 : 0) << count;
        EXPECT_EQ(run.ImportedLines.size(), size_t(count));
    }
}

TEST_F(ImportDialogTest, ExportChainToANewLibraryWithCancelAtEachStep)
{
    for (int i = 1; i <= 2; ++i) {
        const int record = InsertSongRecord(wxString::Format("C-%d", i), wxString::Format("Chain %d", i), "", "", "",
                                            "", "", 0, 0, 0, wxString());
        InsertVerseRow(nullptr, record, 0, 1, "words", true);
    }
    const wxString target = dir + "/chain-target.db";
    // Cancel at the kind step, then at the path step, then at the scope step: nothing is written.
    for (const char* step : {"kind", "path", "scope"}) {
        // A new engine for every step, so that a choice made in one pass cannot help the next.
        CImportExportEngine exporting;
        exporting.IsImport = false;
        exporting.LibraryPath = path;
        ModalDriver user([&](wxDialog& dialog) {
            if (auto* kinds = dynamic_cast<CDBImportDlg*>(&dialog)) {
                if (std::string(step) == "kind")
                    Press(dialog, wxID_CANCEL);
                else
                    kinds->OnOK();
            } else if (auto* pathDialog = dynamic_cast<CImpexPathDialog*>(&dialog)) {
                if (std::string(step) == "path") {
                    Press(dialog, wxID_CANCEL);
                    return;
                }
                pathDialog->ChooseTarget(target);
                pathDialog->OnOK();
            } else if (dynamic_cast<CDBExportDlg*>(&dialog)) {
                Press(dialog, wxID_CANCEL);
            }
        });
        CDBImportDlg dialog(&exporting);
        dialog.ShowModal();
        EXPECT_TRUE(exporting.ImportedLines.empty()) << step;
        // The scope step is left out because the path page has been passed by then and may have
        // created the target. That is also why the file is removed before the full run.
        if (std::string(step) != "scope") {
            EXPECT_FALSE(wxFileName::FileExists(target)) << step;
        }
    }
    // Through to the end: the new library gets every song and the results show.
    wxRemoveFile(target);
    CImportExportEngine exporting;
    exporting.IsImport = false;
    exporting.LibraryPath = path;
    int results = 0;
    ModalDriver user([&](wxDialog& dialog) {
        if (auto* kinds = dynamic_cast<CDBImportDlg*>(&dialog)) {
            kinds->OnOK();
        } else if (auto* pathDialog = dynamic_cast<CImpexPathDialog*>(&dialog)) {
            pathDialog->ChooseTarget(target);
            pathDialog->OnOK();
        } else if (auto* scope = dynamic_cast<CDBExportDlg*>(&dialog)) {
            // Scope 1 needs no selector and takes both songs of the library, hence the two lines
            // and the two rows below.
            scope->ChooseScope(1);
            Press(dialog, wxID_OK);
        } else if (auto* result = dynamic_cast<CImpexResult*>(&dialog)) {
            ++results;
            result->EndModal(wxID_OK);
        }
    });
    CDBImportDlg dialog(&exporting);
    dialog.ShowModal();
    EXPECT_EQ(results, 1);
    EXPECT_EQ(exporting.ImportedLines.size(), 2u);
    CDbSession written;
    // Reads the written file itself, so the result does not rest on the engine's own report.
    ASSERT_TRUE(OpenJetDatabase(written, target, true));
    EXPECT_EQ(CountRows(written, "SELECT count(*) FROM Songs"), 2);
}

TEST_F(ImportDialogTest, ThePathFieldIsTypedAndTheHintIsWholeInEitherLanguage)
{
    CProfileFile profile(dir + "/settings.ini");
    // The controls keep a pointer to this local profile, so it is taken back at the end of the
    // test, before the object goes.
    SetControlsProfile(&profile);
    const wxString song = WriteBytes("typed.cho", "{title:Typed}\nwords\n");

    engine.Kind = IMPEX_CHORDPRO;
    CImpexPathDialog dialog(&engine);
    // The ChordPro page speaks of ChordPro files, and its hint is shown whole.
    EXPECT_EQ(dialog.GetHintText().Left(30), ImpexString(IDS_CHORDPRO_HINT).Left(30));
    auto* hint = dialog.FindWindow(CImpexPathDialog::IDC_HINT);
    ASSERT_TRUE(hint);
    // The best size is the height the text needs; a smaller control would cut it off.
    EXPECT_GE(hint->GetSize().y, hint->GetBestSize().y);
    auto* edit = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CImpexPathDialog::IDC_PATH));
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->IsEnabled());

    // A typed path that is not there keeps the page, with the chooser's own words.
    MessageBoxTestMode::Clear();
    edit->SetValue(dir + "/missing.cho");
    // Any typed text enables Next. Whether the file exists is tested in OnOK, and a missing one
    // leaves SourceFiles empty.
    EXPECT_TRUE(dialog.GetNextButton()->IsEnabled());
    dialog.OnOK();
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_TRUE(MessageBoxTestMode::Shown()[0].text.Contains("File not found"));
    EXPECT_TRUE(engine.SourceFiles.empty());

    // A typed file is the file imported: the options page follows (cancelled here).
    int options = 0;
    ModalDriver user([&](wxDialog& shown) {
        if (dynamic_cast<CImportCVDataDlg*>(&shown)) {
            ++options;
            shown.EndModal(IMPEX_END_CANCEL);
        }
    });
    edit->SetValue(song);
    dialog.OnOK();
    EXPECT_EQ(options, 1);
    // The typed file is put into the engine before the options page opens, so it is there even
    // though that page was cancelled.
    ASSERT_EQ(engine.SourceFiles.size(), 1u);
    EXPECT_EQ(engine.SourceFiles[0], song);
    // The folder of the typed file is remembered under the key from which the choosers take their
    // start folder, without a slash at the end.
    EXPECT_EQ(profile.GetString("Import", "Last File Folder"), dir);

    // The song-service page's hint has its blank between the sentences, and fits.
    for (const bool spanish : {false, true}) {
        // English goes first because loading the Spanish library changes the strings for
        // everything after it. The trace tells which language failed.
        SCOPED_TRACE(spanish);
        wxString error;
        if (spanish) {
            ASSERT_TRUE(StringTable::LoadSpanishLibrary(StringTable::DefaultSpanishLibraryPath(), &error)) << error;
        }
        engine.Kind = IMPEX_SONG_SEARCH;
        CImpexPathDialog service(&engine);
        wxString text = service.GetHintText();
        // The shown hint is broken into lines to fit its width. Turning the breaks back into
        // blanks makes it comparable with the string resource, and a blank lost between two
        // sentences would show up here.
        text.Replace("\n", " ");
        EXPECT_EQ(text, ImpexString(931));
        EXPECT_FALSE(text.Contains(".Once")) << text;
        auto* serviceHint = service.FindWindow(CImpexPathDialog::IDC_HINT);
        EXPECT_GE(serviceHint->GetSize().y, serviceHint->GetBestSize().y);
        EXPECT_GT(serviceHint->GetSize().y, 2 * serviceHint->GetCharHeight());
    }
    // The string table is global, so the built-in strings are put back for later tests.
    StringTable::SetCurrentModule(nullptr);
    SetControlsProfile(nullptr);
}

TEST_F(ImportDialogTest, ChoosersStartInTheLastFolderAndEnterOnAFolderOpensIt)
{
    CProfileFile profile(dir + "/settings.ini");
    SetControlsProfile(&profile);
    const wxString folder = dir + "/songs";
    // The full flag creates the missing parent too, so one call makes both folders.
    ASSERT_TRUE(wxFileName::Mkdir(folder + "/inner", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    WriteBytes("songs/inner/a.usr", "[File]\r\n");
    // Written before the chooser opens, since it takes its start folder from this key.
    profile.WriteString("Import", "Last File Folder", folder);

    engine.Kind = IMPEX_SONG_SEARCH;
    CImpexPathDialog dialog(&engine);
    wxString started, afterEnter;
    bool stayedOpen = false;
    ModalDriver user([&](wxDialog& shown) {
        auto* chooser = dynamic_cast<CSPFileDialog*>(&shown);
        if (!chooser) return;
        // The toolkit's chooser reads its folder after it shows.
        auto settle = [&](const wxString& expected) {
            // Waits for at most 300 rounds of 10 ms, about 3 seconds, and then returns whatever
            // folder is shown. A chooser that never gets there fails an expectation below instead
            // of hanging the test.
            for (int i = 0; i < 300 && chooser->GetFileCtrl()->GetDirectory() != expected; ++i) {
                // Yielding lets the chooser load its folder, but it also lets the driver's ticks
                // in. The driver's m_last check keeps this action from starting a second time for
                // the same chooser.
                wxTheApp->Yield(true);
                wxMilliSleep(10);
            }
            return chooser->GetFileCtrl()->GetDirectory();
        };
        started = settle(folder);
        // The highlighted folder is taken by OK (Enter): the chooser opens it and stays.
        chooser->GetFileCtrl()->SetPath(folder + "/inner");
        Press(*chooser, wxID_OK);
        // Read right after OK: had OK accepted the folder as a file, the modal loop would have
        // been ended and this would be false.
        stayedOpen = chooser->IsModal();
        afterEnter = settle(folder + "/inner");
        // The chooser is still open after entering the folder, and OnBrowse returns only when it
        // closes.
        chooser->EndModal(wxID_CANCEL);
    });
    dialog.OnBrowse();
    EXPECT_EQ(started, folder);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(afterEnter, folder + "/inner");
    // Opening the folder must not pass through the message for a missing or wrong file.
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    SetControlsProfile(nullptr);
}
