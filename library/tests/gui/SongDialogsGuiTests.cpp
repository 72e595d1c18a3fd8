// The song group, record and stanza dialogs and the New Song Wizard, driven through their
// controls on libraries made in the test.
#include "editor/TextControl.h"
#include "library/SongDialogRules.h"
#include "library/OleDb.h"
#include "library/SongLibrary.h"
#include "library/SongLibrarySchema.h"
#include "library/SongLoadSave.h"
#include "library/SongTable.h"
#include "dialogs/library/SongGroupDialogs.h"
#include "dialogs/library/SongRecordDialogs.h"
#include "dialogs/library/SongWizard.h"
#include "library/gui/SongGroupsList.h"
#include "model/LyricItem.h"
#include "platform/MessageBox.h"
#include "testsupport/EventPump.h"
#include "testsupport/ModalAnswer.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <utility>

namespace {

// Sends the click straight to the button's handler, so whatever it triggers has finished when
// Press returns. The enabled state is not looked at; tests check it separately. A missing button
// fails the test but only leaves this function, and the caller carries on.
void Press(wxWindow& window, int id)
{
    auto* button = dynamic_cast<wxButton*>(window.FindWindow(id));
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// SetSelection sends no event in wxWidgets, so the selection event is made by hand to let the
// dialog react as it does to a user's choice.
void Select(wxListBox* list, int index)
{
    list->SetSelection(index);
    wxCommandEvent changed(wxEVT_LISTBOX, list->GetId());
    changed.SetEventObject(list);
    changed.SetInt(index);
    list->GetEventHandler()->ProcessEvent(changed);
}

// The selected rows of a multiple-selection list.
std::vector<int> Selected(wxListBox* list)
{
    wxArrayInt selections;
    list->GetSelections(selections);
    return std::vector<int>(selections.begin(), selections.end());
}

std::vector<wxString> Items(wxListBox* list)
{
    std::vector<wxString> items;
    for (unsigned i = 0; i < list->GetCount(); ++i)
        items.push_back(list->GetString(i));
    return items;
}

// The stanzas of the slides in play order ("Verse 1, Chorus 1"), each run of pages once.
wxString PlayOrder(const CLyricItem& song)
{
    wxString text;
    for (int i = 0; i < song.Slides.GetSize(); ++i) {
        const CVerse& slide = song.Slides[i];
        // A stanza split into pages with Sub 1, 2 and 3 is named once, for page 1. A stanza played
        // twice in a row starts again at Sub 1 and is therefore named twice.
        if (slide.Sub > 1)
            continue;
        text += (text.empty() ? "" : ", ") + slide.GetName();
    }
    return text;
}

// Counts by title alone, so songs that share a title under different song IDs are all counted. A
// result of -1 means the query gave no row, which keeps a failed query apart from a count of 0.
int CountSongs(const wxString& title)
{
    CDbStatement q(TheSongLibrary().SongLibrarySession, "SELECT COUNT(*) FROM Songs WHERE Title=?");
    q.Bind(1, title);
    return q.Step() ? int(q.ColumnInt64(0)) : -1;
}

// Gives each test a fresh song library in its own temporary folder and records message boxes
// instead of showing them. The library, the hooks and the message box mode are global, so whatever
// SetUp or a test changes in them has to be put back in TearDown.
class SongDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = wxString::FromUTF8(testsupport::MakeTempDir("songdialogs"));
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        // The order matters: the file is created, the global library is pointed at it, and the
        // schema is then brought up to date, after which the library must report itself ready. A
        // failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(CreateSongLibraryFile(dir + "/Songs4.db"));
        TheSongLibrary().SongLibraryPath = dir + "/Songs4.db";
        UpgradeSongLibrarySchema(false);
        ASSERT_TRUE(TheSongLibrary().SongLibraryReady);
        // Keeps each notice as a pair of reason and list index. In the tests below reason 0 comes
        // with an added group and 1 with a deleted one.
        GetSongDialogHooks().postLibraryChanged = [this](int reason, int index) {
            posted.emplace_back(reason, index);
        };
        // A fixed output size keeps the text controls independent of the screen the tests run on.
        CTextControl::SetMainOutputSizeProvider([] { return std::pair<int, int>{1920, 1080}; });
    }
    void TearDown() override
    {
        CTextControl::SetMainOutputSizeProvider(nullptr);
        // The hooks and runners hold lambdas that refer to this fixture and to locals of the test,
        // so none may outlive it.
        GetSongDialogHooks() = SongDialogHooks{};
        GetSongWizardHooks() = SongWizardHooks{};
        GetSongWizardRunners() = SongWizardRunners{};
        // The locked-library test leaves the lock on; without this the next test could not write
        // its groups.
        TheSongLibrary().SetLocked(false);
        TheSongLibrary().Close();
        MessageBoxTestMode::Clear();
    }
    std::vector<wxString> Shown() const
    {
        // Holds the texts of the boxes since the last Clear, in the order they came up.
        std::vector<wxString> texts;
        for (const auto& box : MessageBoxTestMode::Shown())
            texts.push_back(box.text);
        return texts;
    }

    wxString dir;
    // The (reason, index) notices received through postLibraryChanged, oldest first.
    std::vector<std::pair<int, int>> posted;
};

TEST_F(SongDialogsTest, ManagerSortsNewGroupsInAndRefusesDuplicates)
{
    for (const char* name : {"Advent", "christmas", "easter"})
        ASSERT_GT(AddSongGroup(name), 0);
    CSongGroupManager manager(nullptr);
    EXPECT_EQ(Items(manager.GetGroupList()), (std::vector<wxString>{"Advent", "christmas", "easter"}));
    // Nothing is selected at the start, so there is nothing to delete yet.
    EXPECT_FALSE(manager.GetDeleteButton()->IsEnabled());
    EXPECT_TRUE(manager.GetNewButton()->IsEnabled());

    // New, through the name dialog.
    CModalAnswer answer([](wxDialog* dialog) {
        // The answer object steps in when the manager opens its modal dialog, so it must exist
        // before New is pressed and stay alive until that press returns.
        auto* name = dynamic_cast<CNewSongGroup*>(dialog);
        ASSERT_NE(name, nullptr);
        // The trailing blanks must be dropped: the list and the library are both expected to hold
        // "Baptism".
        name->GetNameField()->SetValue("Baptism  ");
        Press(*name, wxID_OK);
    });
    Press(manager, CSongGroupManager::IDC_NEW);
    EXPECT_EQ(Items(manager.GetGroupList()), (std::vector<wxString>{"Advent", "Baptism", "christmas", "easter"}));
    EXPECT_EQ(Selected(manager.GetGroupList()), std::vector<int>{1});
    // Index 1 is the row where the new group was sorted in, between "Advent" and "christmas", not
    // the end of the list.
    EXPECT_EQ(posted, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_TRUE(manager.m_groupsChanged);
    EXPECT_TRUE(manager.GetDeleteButton()->IsEnabled());
    EXPECT_GT(FindSongGroupId("Baptism"), 0);

    // Easter beside easter is refused with the message, nothing is written.
    manager.AddGroup("Easter");
    EXPECT_EQ(Shown(), (std::vector<wxString>{"Song group with this name already exists"}));
    EXPECT_EQ(manager.GetGroupList()->GetCount(), 4u);
    // Still the one notice from "Baptism"; the refused name announced nothing.
    EXPECT_EQ(posted.size(), 1u);
}

TEST_F(SongDialogsTest, NameDialogStaysOpenOnABadName)
{
    ASSERT_GT(AddSongGroup("easter"), 0);
    CSongGroupManager manager(nullptr);
    // The manager is passed as the opener; its list holds the "easter" that the third typed name
    // collides with.
    CNewSongGroup dialog(true, &manager);
    std::vector<wxString> messages;
    // As before a resource pack's songs import: the opener's list is asked all the same,
    // and the name check ends the flag.
    NewSongGroupFlag() = true;
    bool flagAfterCheck = true;
    // Queued before ShowModal and run by its event loop, so the presses reach a dialog that is
    // really open. The locals taken by reference stay valid because ShowModal returns only after
    // the lambda has closed the dialog.
    wxTheApp->CallAfter([&] {
        for (const char* typed : {" Youth", "", "EASTER "}) {
            // Cleared for each name so that the first box shown belongs to the name just typed.
            MessageBoxTestMode::Clear();
            dialog.GetNameField()->SetValue(typed);
            Press(dialog, wxID_OK);
            // The word "none" keeps the results lined up with the typed names if one of them
            // brings no message.
            messages.push_back(Shown().empty() ? wxString("none") : Shown()[0]);
        }
        // Read while the dialog is still open, after three refusals, so a refused name is enough
        // to end the flag.
        flagAfterCheck = NewSongGroupFlag();
        dialog.GetNameField()->SetValue("Youth ");
        // This press must be accepted, as nothing else closes the dialog and ShowModal would
        // otherwise not return.
        Press(dialog, wxID_OK);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    // The leading blank of " Youth" is refused, whereas the trailing one of "EASTER " is ignored
    // and the name then meets "easter" without regard to case.
    EXPECT_EQ(messages, (std::vector<wxString>{"Please start a group name with character or number",
                                               "This field should not be empty",
                                               "Song group with this name already exists"}));
    EXPECT_EQ(dialog.m_name, "Youth");
    EXPECT_FALSE(flagAfterCheck);
}

TEST_F(SongDialogsTest, AddToGroupSelectsAnExistingNameAndReturnsTheChosenOnes)
{
    for (const char* name : {"Choir", "Easter", "Youth"})
        ASSERT_GT(AddSongGroup(name), 0);
    CAddSongGroupDlg dialog(nullptr);
    // The first group is selected from the start, which is why Add is already enabled.
    EXPECT_EQ(Selected(dialog.GetGroupList()), std::vector<int>{0});
    EXPECT_TRUE(dialog.GetAddButton()->IsEnabled());
    // A name already listed, typed through New...: taken without a message and selected.
    CModalAnswer answer([](wxDialog* shown) {
        auto* name = dynamic_cast<CNewSongGroup*>(shown);
        ASSERT_NE(name, nullptr);
        name->GetNameField()->SetValue("easter");
        Press(*name, wxID_OK);
    });
    Press(dialog, CAddSongGroupDlg::IDC_NEW);
    // The manager refuses a duplicate with a message; here an existing name is a valid way of
    // picking a group.
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(dialog.GetGroupList()->GetCount(), 3u);
    wxArrayInt selections;
    // Exactly one row: the selection of "Choir" from the start is replaced, not extended.
    ASSERT_EQ(dialog.GetGroupList()->GetSelections(selections), 1);
    EXPECT_EQ(selections[0], 1);
    // No group was created, so no change of the library is announced.
    EXPECT_TRUE(posted.empty());
    // In a multiple-selection list this adds row 2 to the selected row 1, hence the two names
    // returned below.
    dialog.GetGroupList()->SetSelection(2);
    wxTheApp->CallAfter([&] { Press(dialog, wxID_OK); });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.m_chosenNames, (std::vector<wxString>{"Easter", "Youth"}));
}

TEST_F(SongDialogsTest, LockedLibraryDisablesNewAndDelete)
{
    ASSERT_GT(AddSongGroup("Youth"), 0);
    // Locked before the dialogs are built, as they are expected to come up with their buttons
    // already disabled.
    TheSongLibrary().SetLocked(true);
    CSongGroupManager manager(nullptr);
    // With a row selected Delete would normally be enabled, so its disabled state can be put down
    // to the lock.
    Select(manager.GetGroupList(), 0);
    EXPECT_FALSE(manager.GetNewButton()->IsEnabled());
    EXPECT_FALSE(manager.GetDeleteButton()->IsEnabled());
    CAddSongGroupDlg add(nullptr);
    EXPECT_FALSE(add.FindWindow(CAddSongGroupDlg::IDC_NEW)->IsEnabled());
}

TEST_F(SongDialogsTest, ManagerDeleteAnnouncesTheOldIndexAndRefills)
{
    for (const char* name : {"Advent", "Baptism", "Choir"})
        ASSERT_GT(AddSongGroup(name), 0);
    CSongGroupManager manager(nullptr);
    Select(manager.GetGroupList(), 1);
    // The answer has to wait in the queue before the press, because the question is asked inside
    // it. No song uses this group, so one answer is queued; the wizard's test of a group in use
    // queues two.
    MessageBoxTestMode::QueueAnswer(IDYES);
    Press(manager, CSongGroupManager::IDC_DELETE);
    EXPECT_EQ(Items(manager.GetGroupList()), (std::vector<wxString>{"Advent", "Choir"}));
    // Index 1 is where "Baptism" stood before the delete. After the refill that row holds "Choir",
    // so a receiver must not look the name up by this index.
    EXPECT_EQ(posted, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(FindSongGroupId("Baptism"), -1);
}

TEST_F(SongDialogsTest, NewStanzaProposesTheNextNumberAndRefusesADuplicate)
{
    // Verses 1 and 2 and Chorus 1 are taken, so the proposals are 3 for a verse and 2 for a
    // chorus. The dialog works on this very array, and the accepted stanza turns up in it.
    CVerseArray10WithText content;
    AddOrReplaceStanza(content, SlideVerse, 1, "a");
    AddOrReplaceStanza(content, SlideVerse, 2, "b");
    AddOrReplaceStanza(content, SlideChorus, 1, "c");
    CNewStanzaDialog dialog(content, nullptr);
    EXPECT_EQ(dialog.GetTypeCombo()->GetSelection(), 0);
    EXPECT_EQ(dialog.GetNumberSpin()->GetValue(), 3);
    EXPECT_EQ(dialog.GetStanzaList()->GetCount(), 3u);
    // The slide type doubles as the row of the combo, so the order of the rows must follow the
    // type values.
    dialog.GetTypeCombo()->SetSelection(SlideChorus);
    // Setting the selection sends no event; without this one the number would not be worked out
    // again for the chorus.
    wxCommandEvent chosen(wxEVT_CHOICE, CStanzaDialogBase::IDC_TYPE);
    dialog.GetTypeCombo()->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(dialog.GetNumberSpin()->GetValue(), 2);

    // Three attempts in one modal run: Verse 2 is taken, 300 is not accepted either, and Verse 3
    // is free and closes the dialog. The first two account for the two messages counted below.
    wxTheApp->CallAfter([&] {
        dialog.GetTypeCombo()->SetSelection(SlideVerse);
        dialog.GetNumberSpin()->SetValue(2);
        Press(dialog, wxID_OK);
        dialog.GetNumberSpin()->SetValue(300);
        Press(dialog, wxID_OK);
        dialog.GetNumberSpin()->SetValue(3);
        dialog.GetTextField()->SetValue("third");
        Press(dialog, wxID_OK);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[0], "Verse 2 already exists. Please choose another one.");
    // Verse 3 goes in behind Verse 2 at index 2 and pushes Chorus 1 to index 3, instead of being
    // appended.
    EXPECT_EQ(dialog.m_position, 2);
    EXPECT_EQ(content.size(), 4u);
    EXPECT_EQ(content[2].Text, "third");
}

TEST_F(SongDialogsTest, NewRecordDialogNamesTheBackupFileWhileTheLibraryIsClosed)
{
    // Closed before the dialog is built, so that it describes the backup file and not the library.
    // TearDown closes the library a second time.
    TheSongLibrary().Close();
    CCreateNewSongDialog dialog(nullptr);
    dialog.m_cueName = dialog.m_title = "Song";
    dialog.m_songId = "S-1";
    wxString what;
    bool noteShown = false;
    // The label and the note are read while the dialog is open, since visibility means little once
    // it has closed.
    wxTheApp->CallAfter([&] {
        what = dialog.GetWhatAddDoes()->GetLabel();
        noteShown = dialog.GetNote()->IsShown();
        Press(dialog, wxID_OK);
    });
    EXPECT_EQ(dialog.DoModal(), wxID_OK);
    EXPECT_EQ(what, "New record based on this cue is added to the backup records file.");
    EXPECT_TRUE(noteShown);
    EXPECT_EQ(dialog.m_chosenTitle, "Song");
}

TEST_F(SongDialogsTest, SaveSongOffersTheOwnNameOnlyWhenItDiffers)
{
    CLyricItem song;
    // The song title and the cue's own title are the same, so the combo has a single name to
    // offer.
    song.SongTitle = "Grace";
    song.SetTitle("Grace");
    CSaveSongDialog dialog(nullptr);
    dialog.m_song = &song;
    unsigned items = 0;
    // The count is taken inside the modal run, and Cancel then leaves without saving.
    wxTheApp->CallAfter([&] {
        items = dialog.GetCueNameCombo()->GetCount();
        Press(dialog, wxID_CANCEL);
    });
    dialog.DoModal();
    EXPECT_EQ(items, 1u);
}

// ---------------------------------------------------------------- the wizard

class SongWizardTest : public SongDialogsTest {
protected:
    // The base SetUp comes first because it makes the library. The hooks put the "show
    // introduction" option into a member, so tests can see whether the wizard changed it, and the
    // base TearDown resets them.
    void SetUp() override
    {
        SongDialogsTest::SetUp();
        GetSongWizardHooks().showIntroduction = [this] { return showIntro; };
        GetSongWizardHooks().setShowIntroduction = [this](bool on) { showIntro = on; };
        GetSongWizardHooks().useWizardForNewSongs = [] { return true; };
    }
    // Types a song into the pages and finishes.
    static bool FillAndFinish(SongWizardPass& pass, const wxString& title)
    {
        CWizardSheet& sheet = *pass.sheet;
        // The introduction is a page of its own in some passes only; without it the sheet already
        // stands on the template page.
        if (pass.introduction && !sheet.PressNext())
            return false;
        if (!sheet.PressNext()) // template page
            return false;
        pass.titlePage->GetTitleField()->SetValue(title);
        if (!sheet.PressNext())
            return false;
        pass.authorPage->GetAuthorField()->SetValue("Ann Writer");
        if (!sheet.PressNext())
            return false;
        CSongWizardAddLyric* lyrics = pass.lyricPage;
        lyrics->GetTextField()->SetValue("First verse");
        lyrics->AddStanza();
        lyrics->GetTypeCombo()->SetSelection(SlideChorus);
        lyrics->GetNumberSpin()->SetValue(1);
        // The chorus is typed but AddStanza is not called; Next has to take it in as a second
        // stanza.
        lyrics->GetTextField()->SetValue("The chorus");
        if (!sheet.PressNext())
            return false;
        // Finish is pressed on the play-order page, with the order the wizard proposes left as it
        // is.
        return sheet.PressFinish();
    }

    // Stands for the stored option; true means the wizard opens with its introduction.
    bool showIntro = true;
};

TEST_F(SongWizardTest, IntroductionToFinishWritesOneSongWithItsPlayOrder)
{
    int passes = 0;
    wxString songId;
    // Takes the place of the modal run of the sheet. The value returned tells the wizard how the
    // sheet was closed, ID_WIZFINISH or Cancel.
    GetSongWizardRunners().runSheet = [&](CWizardSheet& sheet, SongWizardPass& pass) {
        ++passes;
        // Noted now because the pass belongs to the wizard run, and the saved record is looked up
        // by title and ID afterwards.
        songId = pass.song->SongID;
        EXPECT_NE(pass.introduction, nullptr);
        // The tick counts only if the wizard is finished, which the check of showIntro after the
        // run confirms; the cancel test covers the other half.
        pass.introduction->GetDontShowBox()->SetValue(true);
        sheet.SetActivePage(0);
        // The play-order page: Verse 1, Chorus 1, then Chorus 1 again at the end.
        const bool finished = [&] {
            // Two steps: past the introduction and past the template page.
            if (!sheet.PressNext() || !sheet.PressNext())
                return false;
            pass.titlePage->GetTitleField()->SetValue("Morning Song");
            // Two steps again: past the title page and past the author page, whose fields stay
            // empty.
            if (!sheet.PressNext() || !sheet.PressNext())
                return false;
            pass.lyricPage->GetTextField()->SetValue("First verse");
            pass.lyricPage->AddStanza();
            pass.lyricPage->GetTypeCombo()->SetSelection(SlideChorus);
            pass.lyricPage->GetNumberSpin()->SetValue(1);
            pass.lyricPage->GetTextField()->SetValue("The chorus");
            if (!sheet.PressNext())
                return false;
            CSongWizardSetPlayOrder* order = pass.playOrderPage;
            // The proposed order has each entered stanza once: Verse 1 and Chorus 1.
            EXPECT_EQ(order->GetTreeCtrl()->GetCount(), 2u);
            order->GetTreeCtrl()->UnselectAll();
            // The last entry is selected as the place to add at, after clearing the others, so the
            // new item lands at the end.
            order->GetTreeCtrl()->SelectItem(order->GetTreeCtrl()->GetLastChild(order->GetTreeCtrl()->GetRootItem()));
            // Row 1 of the contents is Chorus 1; the hand-made event tells the page about the
            // choice before Add is pressed.
            order->GetContentsListBox()->SetSelection(1);
            wxCommandEvent chosen(wxEVT_LISTBOX, CSongWizardSetPlayOrder::IDC_CONTENTS);
            order->GetContentsListBox()->GetEventHandler()->ProcessEvent(chosen);
            Press(*order, CSongWizardSetPlayOrder::IDC_ADD);
            return sheet.PressFinish();
        }();
        // A refused page ends the run as a Cancel, so the test fails on the missing song instead
        // of hanging.
        return finished ? ID_WIZFINISH : int(wxID_CANCEL);
    };
    GetSongWizardRunners().runConfirmation = [](CSongWizardConfirmation& confirmation) {
        EXPECT_EQ(confirmation.GetMessageText()->GetLabel(),
                  "The song Morning Song has been added to the song library.");
        // Cancel is the Close button here; wxID_OK would start another pass and make the count of
        // passes 2.
        return int(wxID_CANCEL);
    };
    RunNewSongWizard(nullptr);
    EXPECT_EQ(passes, 1);
    EXPECT_FALSE(showIntro);

    EXPECT_EQ(CountSongs("Morning Song"), 1);
    const int record = FindSongRecordInLibrary("Morning Song", songId);
    ASSERT_GE(record, 0) << "no song saved";
    CLyricItem song;
    ASSERT_TRUE(LoadFromSongLibrary(song, TheSongLibrary().SongLibrarySession, record, true, false));
    // Read back from the library, so this covers the stored order, including the repeated chorus,
    // and not just what the page showed.
    EXPECT_EQ(PlayOrder(song), "Verse 1, Chorus 1, Chorus 1");
}

TEST_F(SongWizardTest, CloseOnTheConfirmationTellsTheOpenerOfTheNewSongAndNewSongDoesNot)
{
    GetSongWizardRunners().runSheet = [](CWizardSheet& sheet, SongWizardPass& pass) {
        sheet.SetActivePage(0);
        // The introduction appears in the first pass alone, so its presence picks the title:
        // "Told" first, then "Told Twice".
        return FillAndFinish(pass, pass.introduction ? "Told" : "Told Twice") ? ID_WIZFINISH : int(wxID_CANCEL);
    };
    struct Notice {
        wxWindow* opener;
        int record;
        wxString title, songId;
    };
    std::vector<Notice> notices;
    GetSongWizardHooks().notifyOpener = [&](wxWindow* opener, int record, const wxString& title,
                                            const wxString& songId) {
        // Copies the notice, so it can be checked after the wizard is gone.
        notices.push_back({opener, record, title, songId});
    };
    auto* opener = new wxFrame(nullptr, wxID_ANY, "opener");
    // New Song first (no notice), then Close on the second confirmation.
    int confirmations = 0;
    GetSongWizardRunners().runConfirmation = [&](CSongWizardConfirmation& confirmation) {
        // wxID_OK is New Song and leads to the second pass; wxID_CANCEL is Close and ends the
        // wizard.
        const int button = ++confirmations == 1 ? wxID_OK : wxID_CANCEL;
        // Queued first, then ShowModal runs it, so the real buttons of the confirmation decide the
        // result.
        wxTheApp->CallAfter([&confirmation, button] { Press(confirmation, button); });
        return confirmation.ShowModal();
    };
    RunNewSongWizard(opener);
    // The results are taken before the opener is destroyed and asserted afterwards, so a failed
    // assertion cannot leave the frame behind.
    const bool toldOnce = notices.size() == 1;
    const bool toldOpener = toldOnce && notices[0].opener == opener;
    opener->Destroy();
    ASSERT_TRUE(toldOnce) << notices.size();
    EXPECT_TRUE(toldOpener);
    EXPECT_EQ(notices[0].title, "Told Twice");
    EXPECT_GE(notices[0].record, 0);
    // The record given to the opener must be the one the library finds under the same title and
    // ID.
    EXPECT_EQ(notices[0].record, FindSongRecordInLibrary("Told Twice", notices[0].songId));
}

TEST_F(SongWizardTest, CancelKeepsTheIntroductionOptionAndNewSongStartsOnTheTemplatePage)
{
    // Help opens the wizard's context while it runs; the one before comes back at Cancel.
    int helpContext = 5;
    std::vector<int> helpShown;
    // Sets the new context and hands back the old one, 5, which is the value the wizard needs to
    // restore at the end.
    GetSongWizardHooks().setHelpContext = [&](int context) { return std::exchange(helpContext, context); };
    GetSongWizardHooks().showHelp = [&] { helpShown.push_back(helpContext); };
    GetSongWizardRunners().runSheet = [](CWizardSheet& sheet, SongWizardPass& pass) {
        // Ticked and then cancelled: the option must stay as it was.
        pass.introduction->GetDontShowBox()->SetValue(true);
        EXPECT_TRUE(sheet.FindWindow(wxID_HELP)->IsEnabled());
        // Pressed while the sheet is running, so the recorded context is the wizard's and not the
        // 5 from before.
        Press(sheet, wxID_HELP);
        return int(wxID_CANCEL);
    };
    RunNewSongWizard(nullptr);
    EXPECT_EQ(helpShown, std::vector<int>{kSongWizardHelpContext});
    EXPECT_EQ(helpContext, 5);
    EXPECT_TRUE(showIntro);
    EXPECT_EQ(FindSongRecordInLibrary("Never", DefaultSongID), -1);

    std::vector<bool> introductions;
    GetSongWizardRunners().runSheet = [&](CWizardSheet& sheet, SongWizardPass& pass) {
        // Records for each pass whether it had an introduction; its size also serves as the pass
        // number for choosing the title below.
        introductions.push_back(pass.introduction != nullptr);
        sheet.SetActivePage(0);
        // Without an introduction, page 0 has to be the template page.
        if (!pass.introduction) {
            EXPECT_EQ(sheet.GetBookCtrl()->GetCurrentPage(), pass.templatePage);
        }
        const wxString title = introductions.size() == 1 ? "One" : "Two";
        return FillAndFinish(pass, title) ? ID_WIZFINISH : int(wxID_CANCEL);
    };
    int confirmations = 0;
    GetSongWizardRunners().runConfirmation = [&](CSongWizardConfirmation&) {
        // The first confirmation asks for another song, the second closes, which gives two passes
        // in one run.
        return ++confirmations == 1 ? int(wxID_OK) : int(wxID_CANCEL);
    };
    RunNewSongWizard(nullptr);
    EXPECT_EQ(introductions, (std::vector<bool>{true, false}));
    EXPECT_TRUE(showIntro); // the box was not ticked
    EXPECT_EQ(CountSongs("One"), 1);
    EXPECT_EQ(CountSongs("Two"), 1);
}

TEST_F(SongWizardTest, BackAndNextKeepEachPagesEntriesAndDuplicatesAreRefused)
{
    SongWizardPass pass;
    // Built directly, without the wizard's own loop and without the introduction, so the test can
    // stop on any page and look into the song. The sheet is then the test's to destroy.
    BuildSongWizardPass(pass, nullptr, false);
    CWizardSheet& sheet = *pass.sheet;
    sheet.SetActivePage(0);
    // Nothing lies before the first page, so Back is missing.
    EXPECT_EQ(sheet.GetWizardButtons(), unsigned(PSWIZB_NEXT));
    ASSERT_TRUE(sheet.PressNext());
    EXPECT_EQ(sheet.GetWizardButtons(), unsigned(PSWIZB_BACK | PSWIZB_NEXT));
    // An empty title is refused.
    EXPECT_FALSE(sheet.PressNext());
    EXPECT_EQ(Shown(), (std::vector<wxString>{"Song Title cannot be blank"}));
    pass.titlePage->GetTitleField()->SetValue("Kept");
    // The ID was filled in by the wizard; going back and forth must not produce a new one.
    const wxString songId = pass.titlePage->GetSongIdField()->GetValue();
    ASSERT_TRUE(sheet.PressNext());
    pass.authorPage->GetAuthorField()->SetValue("Author A");
    pass.authorPage->GetCopyrightField()->SetValue("2026");
    ASSERT_TRUE(sheet.PressNext());
    // Two steps back, from the lyrics page over the author page to the title page.
    ASSERT_TRUE(sheet.PressBack());
    ASSERT_TRUE(sheet.PressBack());
    EXPECT_EQ(pass.titlePage->GetTitleField()->GetValue(), "Kept");
    EXPECT_EQ(pass.titlePage->GetSongIdField()->GetValue(), songId);
    ASSERT_TRUE(sheet.PressNext());
    EXPECT_EQ(pass.authorPage->GetAuthorField()->GetValue(), "Author A");
    EXPECT_EQ(pass.authorPage->GetCopyrightField()->GetValue(), "2026");

    // Add Lyrics: nothing entered refuses Next; Verse 1 then text only adds Verse 2;
    // re-entering Verse 1 replaces its text.
    ASSERT_TRUE(sheet.PressNext());
    // Drops the earlier message about the title, so the next check sees the stanza message alone.
    MessageBoxTestMode::Clear();
    EXPECT_FALSE(sheet.PressNext());
    EXPECT_EQ(Shown(), (std::vector<wxString>{"A song must have at least one stanza."}));
    CSongWizardAddLyric* lyrics = pass.lyricPage;
    lyrics->GetTextField()->SetValue("one");
    lyrics->AddStanza();
    // After Verse 1 is added, the number moves on to the next free one.
    EXPECT_EQ(lyrics->GetNumberSpin()->GetValue(), 2);
    lyrics->GetTextField()->SetValue("two");
    // Setting the number back to 1 makes this a replacement: the content stays at one stanza and
    // its text changes from "one" to "two".
    lyrics->GetNumberSpin()->SetValue(1);
    lyrics->AddStanza();
    ASSERT_EQ(pass.song->Content.size(), 1u);
    EXPECT_EQ(pass.song->Content[0].Text, "two");
    // No number is set here: after the replacement the page proposes 2 again, and Next stores the
    // text as Verse 2.
    lyrics->GetTextField()->SetValue("second");
    ASSERT_TRUE(sheet.PressNext());
    ASSERT_EQ(pass.song->Content.size(), 4u); // two stanzas, then the offered blank and title pages
    EXPECT_EQ(pass.song->Content[1].Number, 2);
    EXPECT_EQ(pass.song->Content[1].Text, "second");
    // The play-order page is the last one, so Finish takes the place of Next.
    EXPECT_EQ(sheet.GetWizardButtons(), unsigned(PSWIZB_BACK | PSWIZB_FINISH));
    // The offered pages are part of the content but not of the play order.
    EXPECT_EQ(PlayOrder(*pass.song), "Verse 1, Verse 2");
    pass.sheet->Destroy();
    // Destroy on a top-level window is carried out later by the event loop, so the events are
    // pumped to let it happen within the test.
    PumpEvents(20);
}

// Add Lyrics on the screen: Verse 1 chosen in the list with the keyboard, its text
// changed by typing, Verse 2 chosen, back to Verse 1: the change is there, and a stanza
// typed without Add Stanza is kept as well when another one is chosen.
TEST_F(SongWizardTest, AnEditedStanzaKeepsItsTextWhenAnotherIsChosen)
{
    SongWizardPass pass;
    BuildSongWizardPass(pass, nullptr, false);
    CWizardSheet& sheet = *pass.sheet;
    sheet.SetActivePage(0);
    ASSERT_TRUE(sheet.PressNext());
    pass.titlePage->GetTitleField()->SetValue("Edited");
    ASSERT_TRUE(sheet.PressNext());
    ASSERT_TRUE(sheet.PressNext());
    CSongWizardAddLyric* lyrics = pass.lyricPage;
    lyrics->GetTextField()->SetValue("one");
    lyrics->AddStanza();
    lyrics->GetTextField()->SetValue("two");
    lyrics->AddStanza();
    // The sheet is really shown because simulated keys go to the window that has the focus.
    sheet.Show();
    ASSERT_TRUE(PumpUntil([&] { return lyrics->IsShownOnScreen(); }));
    wxUIActionSimulator sim;
    sim.MouseMove(sheet.GetScreenRect().GetPosition() + wxPoint(20, 20));
    wxListBox* list = lyrics->GetStanzaList();
    wxTextCtrl* text = lyrics->GetTextField();
    // Focus may arrive late, so the helper waits for it; keys sent earlier could end up in another
    // window.
    auto focus = [&](wxWindow* window) {
        window->SetFocus();
        return PumpUntil([&] { return wxWindow::FindFocus() == window; });
    };
    // Moves the list selection with an arrow key and waits until the text field shows the expected
    // stanza. It returns false on a timeout, which makes the caller's assertion fail.
    auto choose = [&](int key, const wxString& shown) {
        if (!focus(list))
            return false;
        sim.Char(key);
        return PumpUntil([&] { return text->GetValue() == shown; });
    };
    // Starts on Verse 2, so that Up leads to Verse 1.
    list->SetSelection(1);
    ASSERT_TRUE(choose(WXK_UP, "one"));
    ASSERT_TRUE(focus(text));
    // The typed text must be appended; with the caret elsewhere "one more" would not come out.
    text->SetInsertionPointEnd();
    sim.Text(" more");
    ASSERT_TRUE(PumpUntil([&] { return text->GetValue() == "one more"; }));
    ASSERT_TRUE(choose(WXK_DOWN, "two"));
    EXPECT_TRUE(choose(WXK_UP, "one more")) << text->GetValue();
    // Still two stanzas: the edit was written into Verse 1 and not added as a new one.
    ASSERT_EQ(pass.song->Content.size(), 2u);
    EXPECT_EQ(pass.song->Content[0].Text, "one more");
    EXPECT_EQ(pass.song->Content[1].Text, "two");

    // Verse 3 typed but not added: choosing Verse 2 keeps it as a stanza of its own.
    lyrics->GetNumberSpin()->SetValue(3);
    // ChangeValue empties the field without a text event, so the typing that follows is the first
    // edit the page hears of.
    text->ChangeValue(wxString());
    ASSERT_TRUE(focus(text));
    sim.Text("three");
    ASSERT_TRUE(PumpUntil([&] { return text->GetValue() == "three"; }));
    // The list is still on Verse 1, so Down arrives at Verse 2 and leaves the typed stanza behind.
    ASSERT_TRUE(choose(WXK_DOWN, "two"));
    ASSERT_EQ(pass.song->Content.size(), 3u);
    EXPECT_EQ(pass.song->Content[2].Number, 3);
    EXPECT_EQ(pass.song->Content[2].Text, "three");
    EXPECT_EQ(list->GetCount(), 3u);
    // The stored Verse 3 adds a row at the end, but the selection must remain on the Verse 2 just
    // chosen.
    EXPECT_EQ(list->GetSelection(), 1);
    pass.sheet->Destroy();
    PumpEvents(20);
}

TEST_F(SongWizardTest, AGroupDeletedOnTheAuthorPageStaysListedWhileItsSongsKeepIt)
{
    ASSERT_GT(AddSongGroup("Choir"), 0);
    ASSERT_GT(AddSongGroup("Youth"), 0);
    // A saved song that belongs to "Choir"; it is what makes the delete ask its second question.
    CLyricItem member;
    member.SongTitle = "Sung";
    member.SetTitle("Sung");
    member.SongID = "U-Sung";
    member.Groups = {"Choir"};
    CVerse10WithText stanza(1, SlideVerse);
    stanza.Text = "Words";
    member.Content.push_back(stanza);
    CVerse slide(SlideVerse);
    slide.Number = 1;
    slide.Text = "Words";
    member.Slides.Add(slide);
    ASSERT_TRUE(SaveSongToLibrary(member, true));

    SongWizardPass pass;
    BuildSongWizardPass(pass, nullptr, false);
    CWizardSheet& sheet = *pass.sheet;
    sheet.SetActivePage(0);
    ASSERT_TRUE(sheet.PressNext());
    pass.titlePage->GetTitleField()->SetValue("New One");
    ASSERT_TRUE(sheet.PressNext());
    wxListCtrl* groups = pass.authorPage->GetGroupList();
    // Reads the rows afresh at each call, so the same helper serves before and after a delete.
    auto listed = [groups] {
        std::vector<wxString> names;
        for (long row = 0; row < groups->GetItemCount(); ++row)
            names.push_back(groups->GetItemText(row));
        return names;
    };
    ASSERT_EQ(listed(), (std::vector<wxString>{"Choir", "Youth"}));
    // Yes to the delete question, Cancel to the question about the songs using it.
    for (int songsAnswer : {IDCANCEL, IDOK}) {
        // Selected again in each round, as the first attempt may have changed the list. Row 0 is
        // "Choir" both times.
        groups->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        MessageBoxTestMode::Clear();
        MessageBoxTestMode::QueueAnswer(IDYES);
        // The answers are used in the order queued: Yes for the delete, then Cancel or OK for the
        // songs.
        MessageBoxTestMode::QueueAnswer(songsAnswer);
        Press(*pass.authorPage, CSongWizardAddAuthor::IDC_DELETE_GROUP);
        EXPECT_EQ(Shown().size(), 2u);
        // After Cancel the group must still be in the list and in the library, with no notice
        // sent. The loop then repeats the same steps with OK.
        if (songsAnswer == IDCANCEL) {
            EXPECT_EQ(listed(), (std::vector<wxString>{"Choir", "Youth"}));
            EXPECT_GT(FindSongGroupId("Choir"), 0);
            EXPECT_TRUE(posted.empty());
        }
    }
    EXPECT_EQ(listed(), std::vector<wxString>{"Youth"});
    EXPECT_EQ(FindSongGroupId("Choir"), -1);
    // One notice for two attempts: reason 1 with row 0, where "Choir" stood.
    EXPECT_EQ(posted, (std::vector<std::pair<int, int>>{{1, 0}}));
    sheet.Destroy();
}

} // namespace

// The groups check list of the song dialogs, the import options and the cue box's Data
// page: one row a group, by name, with the group's number as the row's data; filled
// again, it holds the library's rows only, the first selected.
TEST_F(SongDialogsTest, SongGroupsListHoldsTheGroupsByNameWithTheirNumbers)
{
    // Youth is added before Choir, so a list in the order of creation would fail the name checks
    // below.
    const int youth = AddSongGroup("Youth");
    const int choir = AddSongGroup("Choir");
    ASSERT_GT(youth, 0);
    ASSERT_GT(choir, 0);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "groups");
    auto* list = new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(200, 200), wxLC_REPORT | wxLC_NO_HEADER);
    list->InsertColumn(0, wxString());
    // Check boxes must be switched on before the second round can tick a row.
    list->EnableCheckBoxes(true);
    for (int pass = 0; pass < 2; ++pass) {
        // The tick is set just before the second fill, which has to drop it along with the old
        // rows; otherwise there would be four rows or a ticked Choir.
        if (pass == 1)
            list->CheckItem(0, true);
        FillSongGroupsList(list);
        ASSERT_EQ(list->GetItemCount(), 2) << pass;
        EXPECT_EQ(list->GetItemText(0), "Choir");
        // The row's data is the group's number in the library, which links a ticked row to its
        // group without going by name.
        EXPECT_EQ(static_cast<int>(list->GetItemData(0)), choir);
        EXPECT_EQ(list->GetItemText(1), "Youth");
        EXPECT_EQ(static_cast<int>(list->GetItemData(1)), youth);
        EXPECT_FALSE(list->IsItemChecked(0)) << "a new fill ticks nothing";
        EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 0);
    }
    frame->Destroy();
}
