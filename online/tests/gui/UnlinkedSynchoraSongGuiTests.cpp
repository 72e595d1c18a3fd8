// The unlinked-song dialog of the Synchora import over a song library made in the test:
// the service's side, picking a library song, the text view and the slide preview kept
// from one dialog to the next, the closing buttons and the new-song wizard.
#include "controls/gui/ControlHooks.h"
#include "controls/gui/PropertySheet.h"
#include "dialogs/library/SongWizard.h"
#include "library/tests/LibraryTestSupport.h"
#include "model/LyricItem.h"
#include "online/Synchora.h"
#include "online/SynchoraImport.h"
#include "online/gui/ListSong.h"
#include "online/gui/PageSongFinder.h"
#include "online/gui/SynchoraAddLyric.h"
#include "online/gui/UnlinkedSynchoraSongDlg.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "testsupport/EventPump.h"

#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

namespace {

// Every dialog here gets pointers to the same two members: the raw service record and the song
// item filled from it. As fixture members they outlive the dialogs. The settings go to a real file
// in the test's folder, which is how one dialog's state reaches the next.
class UnlinkedSongTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // Message boxes are recorded instead of shown; a real one would wait for a click that
        // never comes.
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        profile = std::make_unique<CProfileFile>(dir + "/settings.ini");
        SetControlsProfile(profile.get());
        OpenNewLibrary();
        SaveTestSong("Amazing Grace", {});
        SaveTestSong("Blank Song", {});

        // The leading zeros matter: the tests expect "0042" in the dialog title and in the song's
        // GUID, but "42" in the id field.
        record[CSynchoraSong::SongID].value = "0042";
        record[CSynchoraSong::SongTitle].value = "Service Song";
        record[CSynchoraSong::Author].value = "Writer";
        record[CSynchoraSong::Copyright].value = "Owner";
        record[CSynchoraSong::CCLINumber].value = "123";
        // Comes after the assignments above, since the item takes its values from the record at
        // this moment.
        FillSynchoraLyricItem(record, offered);
    }
    void TearDown() override
    {
        // The runner set by a test captures that test's locals by reference, so it must not stay
        // behind for a later one.
        GetSongWizardRunners().runSheet = nullptr;
        PumpEvents(20);
        // Detached here because the profile object goes away with the fixture, while the controls'
        // pointer to it would remain.
        SetControlsProfile(nullptr);
        MessageBoxTestMode::Clear();
        LibraryTest::TearDown();
    }
    static wxString Text(CUnlinkedSynchoraSongDlg& dialog, int id)
    {
        // The id must be that of a text control in the dialog, as the result of the cast is used
        // directly.
        return dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id))->GetValue();
    }
    static bool Enabled(CUnlinkedSynchoraSongDlg& dialog, int id) { return dialog.FindWindow(id)->IsEnabled(); }
    // Selects the finder's row of the title and tells the dialog, as the finder does.
    static void Pick(CUnlinkedSynchoraSongDlg& dialog, const wxString& title)
    {
        CListSong* list = dialog.GetFinder()->GetList();
        // Sets or clears the selected state row by row, so an earlier pick does not linger. The
        // last argument limits the change to that one state. With a title that is not listed
        // nothing ends up selected, and the dialog then keeps what it shows.
        for (long row = 0; row < list->GetItemCount(); ++row)
            list->SetItemState(row, list->GetEntry(int(row))->Title == title ? wxLIST_STATE_SELECTED : 0,
                               wxLIST_STATE_SELECTED);
        dialog.OnLibrarySongPicked();
    }
    // Sends the click through the button's own handler, from where a command event travels up to
    // the dialog. This works on a disabled button too, so a test that cares must check Enabled
    // itself.
    static void Press(CUnlinkedSynchoraSongDlg& dialog, int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(dialog.FindWindow(id));
        dialog.FindWindow(id)->GetEventHandler()->ProcessEvent(click);
    }
    static void Toggle(CUnlinkedSynchoraSongDlg& dialog, int id)
    {
        auto* button = dynamic_cast<wxToggleButton*>(dialog.FindWindow(id));
        // SetValue changes the button without sending an event, so the click has to follow by
        // hand.
        button->SetValue(true);
        wxCommandEvent click(wxEVT_TOGGLEBUTTON, id);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    std::unique_ptr<CProfileFile> profile;
    CSynchoraSong record;
    CLyricItem offered;
};

TEST_F(UnlinkedSongTest, ServiceSideFillsFromTheRecordAndLinkWaitsForALibrarySong)
{
    CUnlinkedSynchoraSongDlg dialog(&record, &offered, nullptr);
    PumpEvents(30);
    EXPECT_EQ(dialog.GetTitle(), "Unlinked Synchora Song: Service Song (0042)");
    EXPECT_EQ(Text(dialog, CUnlinkedSynchoraSongDlg::IDC_SERVICE_TITLE), "Service Song");
    EXPECT_EQ(Text(dialog, CUnlinkedSynchoraSongDlg::IDC_SERVICE_ID), "42");
    // No lyrics: the field stays empty; the details keep their three separators.
    EXPECT_EQ(Text(dialog, CUnlinkedSynchoraSongDlg::IDC_SERVICE_LYRICS), "");
    EXPECT_EQ(Text(dialog, CUnlinkedSynchoraSongDlg::IDC_SERVICE_DETAILS), "Writer; \nOwner; \n123; \n");
    EXPECT_FALSE(Enabled(dialog, CUnlinkedSynchoraSongDlg::IDC_LINK));
    EXPECT_FALSE(Enabled(dialog, CUnlinkedSynchoraSongDlg::IDC_TEXT_VIEW_BUTTON));
    EXPECT_FALSE(Enabled(dialog, CUnlinkedSynchoraSongDlg::IDC_PREVIEW_BUTTON));
    // -1 stands for no library song chosen yet.
    EXPECT_EQ(dialog.GetChosenRecord(), -1);
    // The preview starts on a copy of the offered song.
    ASSERT_NE(dialog.GetPreviewSong(), nullptr);
    // Compares addresses: the preview must be another object, so that changes to it leave the
    // offered song alone.
    EXPECT_NE(dialog.GetPreviewSong(), &offered);
    EXPECT_EQ(dialog.GetPreviewSong()->SynchoraSongGUID, "0042");
}

TEST_F(UnlinkedSongTest, PickedLibrarySongFillsTheMiddleAndItsStanzas)
{
    CUnlinkedSynchoraSongDlg dialog(&record, &offered, nullptr);
    PumpEvents(30);
    ASSERT_NE(dialog.GetTextView(), nullptr);   // the text view by default
    Pick(dialog, "Amazing Grace");
    EXPECT_EQ(Text(dialog, CUnlinkedSynchoraSongDlg::IDC_LIBRARY_TITLE), "Amazing Grace");
    EXPECT_EQ(Text(dialog, CUnlinkedSynchoraSongDlg::IDC_LIBRARY_ID), "U-Amazing Grace");
    // Only the first part has a value, but the separators of the empty parts stay.
    EXPECT_EQ(Text(dialog, CUnlinkedSynchoraSongDlg::IDC_LIBRARY_DETAILS), "Amazing Grace; \n; \n");
    ASSERT_EQ(dialog.GetStanzaList()->GetCount(), 1u);
    // The first stanza is selected by the pick itself, which is why the text view below is filled
    // without a click in the list.
    EXPECT_EQ(dialog.GetStanzaList()->GetSelection(), 0);
    EXPECT_EQ(dialog.GetTextView()->GetValue(), "Words of Amazing Grace");
    EXPECT_TRUE(Enabled(dialog, CUnlinkedSynchoraSongDlg::IDC_LINK));
    EXPECT_TRUE(Enabled(dialog, CUnlinkedSynchoraSongDlg::IDC_TEXT_VIEW_BUTTON));
    EXPECT_TRUE(Enabled(dialog, CUnlinkedSynchoraSongDlg::IDC_PREVIEW_BUTTON));
    EXPECT_EQ(dialog.GetChosenRecord(), FindSongRecord("Amazing Grace", "U-Amazing Grace"));
    // The preview has moved from the offered service song to the picked library song.
    EXPECT_EQ(dialog.GetPreviewSong()->SongTitle, "Amazing Grace");

    // The listed song loses its stanzas.
    const int blank = FindSongRecord("Blank Song", "U-Blank Song");
    CLyricItem stripped;
    // Loads the stored song, empties both its content and its slides and saves it back. The finder
    // was filled before this, so the row is still there to pick.
    ASSERT_TRUE(LoadFromSongLibrary(stripped, TheSongLibrary().SongLibrarySession, blank, true, false));
    stripped.Content.clear();
    stripped.Slides.RemoveAll();
    ASSERT_TRUE(SaveSongToLibrary(stripped, false));
    // A song without stanzas: C and P off, the text view empty; Link stays on.
    Pick(dialog, "Blank Song");
    EXPECT_EQ(dialog.GetStanzaList()->GetCount(), 0u);
    EXPECT_FALSE(Enabled(dialog, CUnlinkedSynchoraSongDlg::IDC_TEXT_VIEW_BUTTON));
    EXPECT_FALSE(Enabled(dialog, CUnlinkedSynchoraSongDlg::IDC_PREVIEW_BUTTON));
    ASSERT_NE(dialog.GetTextView(), nullptr);
    EXPECT_EQ(dialog.GetTextView()->GetValue(), "");
    EXPECT_TRUE(Enabled(dialog, CUnlinkedSynchoraSongDlg::IDC_LINK));
    EXPECT_EQ(dialog.GetChosenRecord(), blank);

    // Nothing selected in the finder changes nothing.
    CListSong* list = dialog.GetFinder()->GetList();
    // Clears the selection without picking, so the call below finds no row and "Blank Song" from
    // the pick before must remain.
    for (long row = 0; row < list->GetItemCount(); ++row)
        list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
    dialog.OnLibrarySongPicked();
    EXPECT_EQ(Text(dialog, CUnlinkedSynchoraSongDlg::IDC_LIBRARY_TITLE), "Blank Song");
}

// Three dialogs in turn: the first closes on the preview, the second starts there and closes on
// the text view, the third starts on the text. The inner blocks destroy each dialog before the
// stored setting is read.
TEST_F(UnlinkedSongTest, TheViewAtClosingIsTheViewOfTheNextDialog)
{
    {
        CUnlinkedSynchoraSongDlg dialog(&record, &offered, nullptr);
        PumpEvents(20);
        Pick(dialog, "Amazing Grace");
        ASSERT_NE(dialog.GetTextView(), nullptr);
        Toggle(dialog, CUnlinkedSynchoraSongDlg::IDC_PREVIEW_BUTTON);
        EXPECT_EQ(dialog.GetTextView(), nullptr);
    }
    // The fallback 1 differs from the expected 0, so a setting that was never written fails the
    // check; the later check turns this round with fallback 0 and expected 1.
    EXPECT_EQ(profile->GetProfileInt("Synchora", "ContentState", 1), 0);
    {
        CUnlinkedSynchoraSongDlg dialog(&record, &offered, nullptr);
        PumpEvents(20);
        EXPECT_EQ(dialog.GetTextView(), nullptr);
        Pick(dialog, "Amazing Grace");
        // Picking a song keeps the current view; it takes the click in the stanza list below to
        // switch it.
        EXPECT_EQ(dialog.GetTextView(), nullptr);
        // A click in the stanza list opens the text view with that stanza.
        wxCommandEvent click(wxEVT_LISTBOX, CUnlinkedSynchoraSongDlg::IDC_STANZAS);
        click.SetEventObject(dialog.GetStanzaList());
        // Carries the index of the clicked stanza, as a real list box event does.
        click.SetInt(0);
        dialog.GetStanzaList()->GetEventHandler()->ProcessEvent(click);
        ASSERT_NE(dialog.GetTextView(), nullptr);
        EXPECT_EQ(dialog.GetTextView()->GetValue(), "Words of Amazing Grace");
        EXPECT_TRUE(dynamic_cast<wxToggleButton*>(dialog.FindWindow(CUnlinkedSynchoraSongDlg::IDC_TEXT_VIEW_BUTTON))
                        ->GetValue());
    }
    EXPECT_EQ(profile->GetProfileInt("Synchora", "ContentState", 0), 1);
    CUnlinkedSynchoraSongDlg dialog(&record, &offered, nullptr);
    EXPECT_NE(dialog.GetTextView(), nullptr);
}

TEST_F(UnlinkedSongTest, EachButtonClosesWithItsResult)
{
    // The flag says whether a song is picked first. Link needs one, being disabled until then; the
    // other three close without.
    const std::pair<int, bool> cases[] = {
        {CUnlinkedSynchoraSongDlg::IDC_SKIP, false}, {CUnlinkedSynchoraSongDlg::IDC_IGNORE, false},
        {CUnlinkedSynchoraSongDlg::IDC_CANCEL, false}, {CUnlinkedSynchoraSongDlg::IDC_LINK, true}};
    for (const auto& [id, pick] : cases) {
        CUnlinkedSynchoraSongDlg dialog(&record, &offered, nullptr);
        PumpEvents(20);
        if (pick)
            Pick(dialog, "Amazing Grace");
        // Queued before DoModal so that it runs inside the modal loop, when there is a loop to
        // end. The id is copied by name because a structured binding cannot be captured directly
        // before C++20.
        wxTheApp->CallAfter([&dialog, id = id] { Press(dialog, id); });
        EXPECT_EQ(dialog.DoModal(), id) << id;
    }
}

TEST_F(UnlinkedSongTest, NewSongRunsTheWizardOnACopyAndFinishClosesWithSkip)
{
    // Set after SetUp filled the offered song, so the record has these lyrics and the offered item
    // does not.
    record[CSynchoraSong::Lyrics].value = "first line\nsecond line";
    CUnlinkedSynchoraSongDlg dialog(&record, &offered, nullptr);
    PumpEvents(20);

    // Cancelled: the dialog stays and says nothing.
    int runs = 0;
    // Takes the place of the modal wizard: it checks the sheet it is given, changes the song and
    // returns the code the wizard would have ended with. The checks are EXPECTs because the lambda
    // returns a value.
    GetSongWizardRunners().runSheet = [&](CWizardSheet& sheet, SongWizardPass& pass) {
        ++runs;
        EXPECT_EQ(sheet.GetTitle(), "New Song from Synchora");
        EXPECT_NE(pass.song.get(), &offered);
        EXPECT_EQ(pass.song->SynchoraSongGUID, "0042");
        EXPECT_EQ(pass.song->Groups, std::vector<wxString>{kSynchoraSongsGroup});
        EXPECT_EQ(sheet.GetBookCtrl()->GetPageCount(), 5u);
        auto* lyrics = dynamic_cast<CSynchoraAddLyric*>(sheet.GetBookCtrl()->GetPage(3));
        EXPECT_NE(lyrics, nullptr);
        pass.song->SongTitle = "Made From Service";
        // The counter has already been raised, so the first run cancels and the second finishes.
        // The title is changed in both, which lets the test see that a cancelled run's change is
        // dropped.
        return runs == 1 ? int(wxID_CANCEL) : ID_WIZFINISH;
    };
    // Pressed without a modal loop, as a cancelled wizard does not close the dialog.
    Press(dialog, CUnlinkedSynchoraSongDlg::IDC_NEW);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    EXPECT_EQ(dialog.GetPreviewSong()->SongTitle, "Service Song");

    // Finished: the preview takes the new song, the box says so and the dialog skips;
    // the wizard's offer of another new song does not follow.
    int confirmations = 0;
    // Counts calls that should not come. Were one to come, the cancel code would decline the
    // offer.
    GetSongWizardRunners().runConfirmation = [&](CSongWizardConfirmation&) {
        ++confirmations;
        return int(wxID_CANCEL);
    };
    // This run finishes and closes the dialog, so the press has to happen inside DoModal.
    wxTheApp->CallAfter([&dialog] { Press(dialog, CUnlinkedSynchoraSongDlg::IDC_NEW); });
    EXPECT_EQ(dialog.DoModal(), CUnlinkedSynchoraSongDlg::IDC_SKIP);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(dialog.GetPreviewSong()->SongTitle, "Made From Service");
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].caption, "New Song from Synchora");
    EXPECT_TRUE(MessageBoxTestMode::Shown()[0].text.StartsWith("The Synchora song has been added"));
    EXPECT_EQ(confirmations, 0);
    // TearDown resets runSheet but not this runner, which refers to a local counter of this test.
    GetSongWizardRunners().runConfirmation = nullptr;
}

} // namespace
