// Link Song over a song library made in the test: the finder's selection loads the
// library song, stanza edits and deletions, the already-linked question, Link saving an
// edited stanza without asking, and a link that cannot be written keeping the dialog open.
#include "controls/gui/ControlHooks.h"
#include "controls/gui/IconButton.h"
#include "dialogs/library/SongWizard.h"
#include "library/tests/LibraryTestSupport.h"
#include "model/LyricItem.h"
#include "online/PlanningCenter.h"
#include "online/gui/ListSong.h"
#include "online/gui/PCOLinkSongDlg.h"
#include "online/gui/PageSongFinder.h"
#include "platform/Profile.h"
#include "testsupport/EventPump.h"
#include "testsupport/ModalAnswer.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

namespace {

// Each test saves a two-stanza song, opens the link dialog on a matching title, selects a row and
// then calls the dialog's handlers directly. The dialog works on a copy of the song in memory, so
// edits reach the library only through Link or a confirmed save, and the tests read the library
// again to tell the two apart. Questions take their answers from a queue that must be filled
// before the call that asks. Dialogs opened from this one block, so a CModalAnswer is set up first
// to act inside them.
class PCOLinkSongTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        MessageBoxTestMode::Enable(true);
        profile = std::make_unique<CProfileFile>(dir + "/settings.ini");
        SetControlsProfile(profile.get());
        OpenNewLibrary();
        record = SaveTwoStanzaSong("Amazing Grace");
        ASSERT_GT(record, 0);
    }
    void TearDown() override
    {
        // The dialog goes first, while the library and the controls profile that it works with are
        // still there.
        dialog.reset();
        PumpEvents(20);
        SetControlsProfile(nullptr);
        LibraryTest::TearDown();
    }
    // Saves a song with one verse and one chorus and returns its record. The ID is "U-" plus the
    // title, so the tests can look the song up again by title alone.
    static int SaveTwoStanzaSong(const wxString& title)
    {
        CLyricItem song;
        song.SongTitle = title;
        song.SetTitle(title);
        song.SongID = "U-" + title;
        for (uint8_t type : {uint8_t(SlideVerse), uint8_t(SlideChorus)}) {
            CVerse10WithText stanza(1, type);
            // The text carries the numeric value of the stanza type, so a test can tell which
            // stanza it sees: the verse reads "words 0".
            stanza.Text = wxString::Format("words %d", int(type));
            song.Content.push_back(stanza);
            CVerse slide(type);
            // The slide repeats the stanza's type and number, so each stanza stands exactly once
            // in the play order. The deletion test relies on this when it counts slides.
            slide.Number = 1;
            slide.Text = stanza.Text;
            song.Slides.Add(slide);
        }
        // This has to be EXPECT, as ASSERT can only be used in functions that return void.
        EXPECT_TRUE(SaveSongToLibrary(song, true));
        return FindSongRecord(title, "U-" + title);
    }
    // Fills the public fields before Initialise, as the caller of the dialog would. The title gets
    // spaces around it, and the tests still find their song, so the search must cope with them.
    void Open(const wxString& title)
    {
        dialog = std::make_unique<CPCOLinkSongDlg>(nullptr);
        dialog->title = "  " + title + " ";
        dialog->pcoSongId = "PCO-5307";
        dialog->lyrics = title + "\n\nwords";
        dialog->Initialise();
        PumpEvents(30);
    }
    // Adds the row to the selection and loads it at once instead of waiting for the selection
    // event. It does not deselect anything, so a test that moves to another row must clear the old
    // one first.
    void SelectRow(int row)
    {
        CListSong* list = dialog->GetFinder()->GetList();
        ASSERT_GT(list->GetItemCount(), row);
        list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        dialog->LoadSelectedSong();
    }
    bool Enabled(int id) const { return dialog->FindWindow(id)->IsEnabled(); }

    std::unique_ptr<CProfileFile> profile;
    std::unique_ptr<CPCOLinkSongDlg> dialog;
    int record = 0;
};

TEST_F(PCOLinkSongTest, TheSelectedRowLoadsTheSongAndNoSelectionLoadsNothing)
{
    Open("Amazing Grace");
    SelectRow(0);
    EXPECT_EQ(dialog->GetSong().SongTitle, "Amazing Grace");
    ASSERT_EQ(dialog->GetStanzaList()->GetCount(), 2u);
    EXPECT_EQ(dialog->GetStanzaList()->GetSelection(), 0);
    EXPECT_EQ(dialog->GetStanzaEditor()->GetValue(), "words 0");
    EXPECT_TRUE(Enabled(IDC_PCO_LINK));

    // With no row selected the stanza list stays and nothing is loaded.
    CListSong* list = dialog->GetFinder()->GetList();
    list->SetItemState(0, 0, wxLIST_STATE_SELECTED);
    // The address is kept as well, to show that the call with no selection leaves the dialog on
    // the same song object.
    const CLyricItem* shown = &dialog->GetSong();
    dialog->LoadSelectedSong();
    EXPECT_EQ(&dialog->GetSong(), shown);
    EXPECT_EQ(dialog->GetStanzaList()->GetCount(), 2u);
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
}

TEST_F(PCOLinkSongTest, DeletingTheLastStanzaLeavesNoSlides)
{
    Open("Amazing Grace");
    SelectRow(0);
    // The numbers are what is left after each round: two stanzas become one, then none. Each
    // deletion asks, so an IDOK is queued every time.
    for (int left : {1, 0}) {
        MessageBoxTestMode::QueueAnswer(IDOK);
        dialog->RunStanzaCommand(ID_PCO_STANZA_DELETE);
        EXPECT_EQ(int(dialog->GetStanzaList()->GetCount()), left);
        // Deleting a stanza must take its slide out of the play order too. Otherwise the order
        // would still refer to a stanza that no longer exists.
        EXPECT_EQ(dialog->GetSong().Slides.GetSize(), left);
    }
    EXPECT_TRUE(dialog->GetSong().Content.empty());
    EXPECT_EQ(dialog->GetStanzaList()->GetSelection(), wxNOT_FOUND);
    EXPECT_TRUE(dialog->IsModified());
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 2u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "Delete current stanza from the content and play order?");
}

TEST_F(PCOLinkSongTest, AnAlreadyLinkedSongAsksAndNoChangesNothing)
{
    // The dialog is opened for 5307, so a stored 8000 is a link to a different song and brings up
    // the question.
    SetSongPCOSongId(record, "8000");
    Open("Amazing Grace");
    SelectRow(0);
    MessageBoxTestMode::QueueAnswer(IDNO);
    dialog->OnLink();
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text,
              "This song is already linked to another Planning Center Online song. Do you want to continue?");
    EXPECT_EQ(GetSongPCOSongId(record), "8000");
    // After No the dialog must not report a link, because its caller acts on the return code.
    EXPECT_NE(dialog->GetReturnCode(), IDC_PCO_LINK);

    // The same dialog is used for the second attempt, so a refusal must leave it ready for another
    // try.
    MessageBoxTestMode::QueueAnswer(IDYES);
    dialog->OnLink();
    // The dialog was given "PCO-5307", but the library stores the number without its prefix.
    EXPECT_EQ(GetSongPCOSongId(record), "5307");
    EXPECT_EQ(dialog->GetReturnCode(), IDC_PCO_LINK);
    EXPECT_EQ(dialog->linkedRecord, record);
}

TEST_F(PCOLinkSongTest, AnEditedStanzaIsSavedByLinkWithoutAQuestion)
{
    Open("Amazing Grace");
    SelectRow(0);
    dialog->GetStanzaList()->SetSelection(1);
    // Selecting a list box line from code sends no event, so the editor has to be told to show the
    // second stanza.
    dialog->ShowStanza();
    wxTextCtrl* editor = dialog->GetStanzaEditor();
    editor->ChangeValue("grace that saves");
    // ChangeValue sends no text event and leaves the field marked as unmodified. MarkDirty sets
    // the flag that typing would have set.
    editor->MarkDirty();
    dialog->OnLink();
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    EXPECT_EQ(dialog->GetReturnCode(), IDC_PCO_LINK);
    EXPECT_EQ(GetSongPCOSongId(record), "5307");
    CLyricItem saved;
    // The song is loaded again from the library, so this checks what was written and not what the
    // dialog holds. The untouched verse is checked too, in case the edit lands in the wrong
    // stanza.
    ASSERT_TRUE(LoadFromSongLibrary(saved, Lib(), record, true, false));
    ASSERT_EQ(saved.Content.size(), 2u);
    EXPECT_EQ(saved.Content[1].Text, "grace that saves");
    EXPECT_EQ(saved.Content[0].Text, "words 0");
}

TEST_F(PCOLinkSongTest, ChangedSongIsOfferedForSavingBeforeAnotherLoads)
{
    SaveTwoStanzaSong("Amazing Love");
    Open("Amazing");
    SelectRow(0);
    // The search for "Amazing" finds both songs. Which one comes first is not assumed; its title
    // is read here and used in the checks below.
    const wxString first = dialog->GetSong().SongTitle;
    MessageBoxTestMode::QueueAnswer(IDOK);
    dialog->RunStanzaCommand(ID_PCO_STANZA_DELETE);
    // The first answer confirmed the deletion. This one is for the save question, which comes up
    // when the second row is loaded.
    MessageBoxTestMode::QueueAnswer(IDNO);
    CListSong* list = dialog->GetFinder()->GetList();
    // SelectRow only adds to the selection, so the first row is released here to leave the second
    // as the only one.
    list->SetItemState(0, 0, wxLIST_STATE_SELECTED);
    SelectRow(1);
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 2u);
    // Entry 0 is the question about the deletion, so the save question is entry 1. The "Lbrary" is
    // part of the expected text and must match the dialog letter for letter.
    EXPECT_EQ(MessageBoxTestMode::Shown()[1].text, "Song " + first + "(U-" + first +
                                                       ") is changed in memory. Do you want to save this changes to "
                                                       "the Song Lbrary?");
    EXPECT_NE(dialog->GetSong().SongTitle, first);
    EXPECT_FALSE(dialog->IsModified());
    // No kept the library song as it was.
    CLyricItem stored;
    ASSERT_TRUE(LoadFromSongLibrary(stored, Lib(), FindSongRecord(first, "U-" + first), true, false));
    EXPECT_EQ(stored.Content.size(), 2u);
}

TEST_F(PCOLinkSongTest, ALinkThatCannotBeWrittenKeepsTheDialogOpen)
{
    // The trigger makes SQLite refuse any update that sets PCOSongID, while the rest of the
    // library keeps working. That makes writing the link the step that fails.
    ExecuteSql(Lib(), "CREATE TRIGGER refuse_link BEFORE UPDATE OF PCOSongID ON Songs "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END",
               {});
    Open("Amazing Grace");
    SelectRow(0);
    bool stayedOpen = false;
    CModalAnswer answer([&](wxDialog* opened) {
        static_cast<CPCOLinkSongDlg*>(opened)->OnLink();
        // Still modal after OnLink means that the failed link did not end the dialog. It is then
        // closed with the skip code so that ShowModal can return.
        stayedOpen = opened->IsModal();
        opened->EndModal(IDC_PCO_SKIP);
    });
    EXPECT_EQ(dialog->ShowModal(), IDC_PCO_SKIP);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    // The type combines button and icon flags, so the icon bits are masked out before they are
    // compared.
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].type & MB_ICONSTOP, unsigned(MB_ICONSTOP));
    EXPECT_EQ(GetSongPCOSongId(record), "");
}

TEST_F(PCOLinkSongTest, SongDataAndCopyrightSymbol)
{
    Open("Amazing Grace");
    SelectRow(0);
    CModalAnswer answer([](wxDialog* opened) {
        auto* data = static_cast<CPCOSongDataDialog*>(opened);
        EXPECT_NE(dynamic_cast<CIconButton*>(opened->FindWindow(2012)), nullptr) << "the copyright picture";
        // The sign goes in at the caret: the field taking the focus (GTK selects an
        // entry's whole text then) must not replace what is there.
        wxTextCtrl* field = data->GetCopyrightField();
        field->ChangeValue("1779 John Newton");
        field->SetInsertionPoint(0);
        // The focus is moved away from the field, so inserting the sign has to bring it back,
        // which is the case where a selected text could be replaced.
        opened->FindWindow(wxID_OK)->SetFocus();
        data->InsertCopyrightSymbol();
        // OK through the dialog's own button, so the fields are read back.
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        opened->GetEventHandler()->ProcessEvent(ok);
    });
    dialog->OnSongData();
    // The literal is split after \xA9 because a hex escape takes in all hex digits that follow,
    // and the digits of 1779 would become part of it. The sign comes first since the caret was set
    // to 0.
    EXPECT_EQ(dialog->GetSong().Copyright, wxString::FromUTF8("\xC2\xA9" "1779 John Newton"));
    EXPECT_TRUE(dialog->IsModified());
}

TEST_F(PCOLinkSongTest, PlayOrderChangesComeBackOnOkOnly)
{
    Open("Amazing Grace");
    SelectRow(0);
    // Cancel comes first: the play order is cleared in the dialog both times, and the second round
    // has something to clear only if the first was thrown away.
    for (int answer : {wxID_CANCEL, wxID_OK}) {
        CModalAnswer clear([answer](wxDialog* opened) {
            // Add, remove and clear show their pictures with their signs as tips; a click
            // on clear reaches the page.
            auto* page = static_cast<CSetPlayOrderPCODialog*>(opened)->GetPage();
            std::vector<wxString> tips;
            for (wxButton* button : {page->GetAddButton(), page->GetRemoveButton(), page->GetClearButton()}) {
                EXPECT_TRUE(button->GetBitmap().IsOk());
                // The buttons show a picture and no label, so the signs can only be read from the
                // tips.
                EXPECT_TRUE(button->GetLabel().empty());
                tips.push_back(button->GetToolTipText());
            }
            EXPECT_EQ(tips, (std::vector<wxString>{"+", "-", "x"}));
            wxButton* clearButton = page->GetClearButton();
            wxCommandEvent click(wxEVT_BUTTON, clearButton->GetId());
            click.SetEventObject(clearButton);
            clearButton->ProcessWindowEvent(click);
            opened->EndModal(answer);
        });
        dialog->OnPlayOrder();
        // With wxID_CANCEL the slides are still there and the song is unmodified; with wxID_OK
        // both turn round.
        EXPECT_EQ(dialog->GetSong().Slides.IsEmpty(), answer == wxID_OK);
        EXPECT_EQ(dialog->IsModified(), answer == wxID_OK);
    }
}

TEST_F(PCOLinkSongTest, AddAsNewSongLinksTheAddedSong)
{
    Open("Amazing Grace");
    dialog->author = "John Newton";
    dialog->ccliNumber = "22025";
    wxString text;
    wxString given;
    bool added = false;
    // The hook stands in for the dialog that adds a song. It captures by reference, so changing
    // "added" later changes what the next call returns.
    GetPCOLinkSongHooks().addAsNewSong = [&](wxWindow*, const wxString& lyrics, std::unique_ptr<CLyricItem> song,
                                             wxString& title, wxString& songId) {
        text = lyrics;
        given = song->SongID + "|" + song->Author + "|" + song->CCLI;
        // Title and ID name the song saved in SetUp, as if it had just been added, so the link
        // must end up on that record.
        title = "Amazing Grace";
        songId = "U-Amazing Grace";
        return added;
    };
    dialog->OnAddAsNew();
    // The hook filled in a title and an ID but returned false, and that alone must keep the song
    // from being linked.
    EXPECT_NE(dialog->GetReturnCode(), IDC_PCO_LINK);
    EXPECT_EQ(GetSongPCOSongId(record), "");
    added = true;
    dialog->OnAddAsNew();
    // The hook outlives the test and refers to its local variables, so it is cleared before they
    // go out of scope.
    GetPCOLinkSongHooks().addAsNewSong = nullptr;
    // The line feeds in the lyrics arrive as carriage return and line feed pairs.
    EXPECT_EQ(text, "Amazing Grace\r\n\r\nwords");
    EXPECT_EQ(given, "PCO-5307|John Newton|22025");
    EXPECT_EQ(dialog->GetReturnCode(), IDC_PCO_LINK);
    EXPECT_EQ(dialog->linkedRecord, record);
    EXPECT_EQ(GetSongPCOSongId(record), "5307");
}

} // namespace
