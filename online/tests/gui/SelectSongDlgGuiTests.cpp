// The song picker over a song library made in the test: Add and Add All without multiple
// choice, an activation replacing the chosen song, a row added once, Remove of exactly
// the selected rows, and Select handing the songs over; the song selector of the exports.
#include "controls/gui/ControlHooks.h"
#include "library/tests/LibraryTestSupport.h"
#include "model/Item.h"
#include "model/ItemClipboard.h"
#include "dialogs/model/TemplateDialogs.h"
#include "model/LyricItem.h"
#include "online/gui/PageSongFinder.h"
#include "online/gui/SelectSongDlg.h"
#include "online/gui/SongSelector.h"
#include "platform/Profile.h"
#include "testsupport/EventPump.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dnd.h>
#include <wx/stattext.h>

namespace {

// Every test starts with a new library of three songs, a settings file in the test's folder and
// message boxes in test mode. The tests drive the dialogs through their methods and events, using
// row numbers in the finder's list.
class SelectSongTest : public LibraryTest {
protected:
    // The base class goes first: the settings file is placed in its folder. The controls get a
    // plain pointer to the profile, which this fixture owns.
    void SetUp() override
    {
        LibraryTest::SetUp();
        MessageBoxTestMode::Enable(true);
        profile = std::make_unique<CProfileFile>(dir + "/settings.ini");
        SetControlsProfile(profile.get());
        OpenNewLibrary();
        for (const char* title : {"Amazing Grace", "Be Thou My Vision", "Holy Holy Holy"})
            SaveTestSong(title, {});
    }
    void TearDown() override
    {
        // Events left by a closed dialog are handled while the profile and the library are still
        // there. The controls then let go of the profile before the fixture destroys it.
        PumpEvents(20);
        SetControlsProfile(nullptr);
        LibraryTest::TearDown();
    }
    // Leaves exactly the given finder rows selected and updates the buttons itself, so a test can
    // ask Enabled at once, without pumping events.
    static void SelectFinderRows(CSelectSongDlg& dialog, std::initializer_list<int> rows)
    {
        CListSong* list = dialog.GetFinder()->GetList();
        for (long row = 0; row < list->GetItemCount(); ++row)
            list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
        for (int row : rows)
            list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        dialog.UpdateButtons();
    }
    // The id has to belong to a control of the dialog, as the window found is used without a
    // check.
    static bool Enabled(CSelectSongDlg& dialog, int id) { return dialog.FindWindow(id)->IsEnabled(); }

    std::unique_ptr<CProfileFile> profile;
};

TEST_F(SelectSongTest, SingleChoiceDisablesAddAfterOneSongAndAnActivationReplacesIt)
{
    CMainItemArray chosen;
    CSelectSongDlg dialog(chosen, false, nullptr);
    // Gives the finder time to fill its list; the row numbers used below count on all three songs
    // being there.
    PumpEvents(50);
    ASSERT_EQ(dialog.GetFinder()->GetList()->GetRowCount(), 3);
    SelectFinderRows(dialog, {0});
    EXPECT_TRUE(Enabled(dialog, CSelectSongDlg::IDC_ADD));
    EXPECT_FALSE(Enabled(dialog, CSelectSongDlg::IDC_ADD_ALL)); // three songs listed
    dialog.AddSelected();
    ASSERT_EQ(dialog.GetChosenList()->GetRowCount(), 1);
    EXPECT_EQ(dialog.GetCountText()->GetLabel(), "Selected 1 song");
    // Finder row 0 is still selected here, so it is the one song already chosen that turns Add
    // off.
    EXPECT_FALSE(Enabled(dialog, CSelectSongDlg::IDC_ADD));
    EXPECT_FALSE(Enabled(dialog, CSelectSongDlg::IDC_ADD_ALL));
    EXPECT_TRUE(Enabled(dialog, wxID_OK));
    ASSERT_NE(dialog.GetPreviewSong(), nullptr);
    EXPECT_EQ(dialog.GetPreviewSong()->SongTitle, dialog.GetChosenList()->GetEntry(0)->Title);

    // Another song activated in the finder replaces the chosen one.
    SelectFinderRows(dialog, {2});
    // Stands for an activation of the row in the finder. Add is off at this point, yet this way in
    // swaps the song, and the count stays at 1.
    dialog.OnFinderNotify(FinderRowChosen);
    ASSERT_EQ(dialog.GetChosenList()->GetRowCount(), 1);
    EXPECT_EQ(dialog.GetChosenList()->GetEntry(0)->Title, dialog.GetFinder()->GetList()->GetEntry(2)->Title);

    // Select hands the song over as a lyric cue.
    wxTheApp->CallAfter([&] { dialog.OnSelect(); });
    // OnSelect was queued beforehand, since ShowModal blocks, and runs inside the dialog's own
    // event loop.
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    ASSERT_EQ(chosen.GetSize(), 1);
    auto* song = dynamic_cast<CLyricItem*>(chosen[0]);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->SongTitle, dialog.GetFinder()->GetList()->GetEntry(2)->Title);
    // The cues handed over are the caller's to delete.
    chosen.DeleteAll();
}

TEST_F(SelectSongTest, RowsAreAddedOnceAndRemoveTakesExactlyTheSelectedRows)
{
    CMainItemArray chosen;
    {
        // The dialog lives in an inner block and goes away without Select, so the checks after the
        // block see what a dropped choice leaves behind.
        CSelectSongDlg dialog(chosen, true, nullptr);
        PumpEvents(50);
        SelectFinderRows(dialog, {0, 1});
        dialog.AddSelected();
        // The same two rows again: nothing is added. Add All then brings only the third song,
        // which makes 3 and not 5.
        dialog.AddSelected();
        ASSERT_EQ(dialog.GetChosenList()->GetRowCount(), 2);
        dialog.AddAll();
        ASSERT_EQ(dialog.GetChosenList()->GetRowCount(), 3);
        EXPECT_EQ(dialog.GetCountText()->GetLabel(), "Selected 3 songs");
        // Title, then song id.
        ASSERT_EQ(dialog.GetChosenList()->GetColumnCount(), 2);
        EXPECT_EQ(dialog.GetChosenList()->GetItemText(0, 0), dialog.GetChosenList()->GetEntry(0)->Title);
        EXPECT_EQ(dialog.GetChosenList()->GetItemText(0, 1), dialog.GetChosenList()->GetEntry(0)->SongID);

        // Rows 0 and 2 selected: exactly those go, row 1 stays.
        CListSong* list = dialog.GetChosenList();
        // Copied before the removal, after which this song stands in row 0.
        const wxString kept = list->GetEntry(1)->Title;
        for (long row = 0; row < list->GetItemCount(); ++row)
            list->SetItemState(row, row == 1 ? 0 : wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        // Taking out row 0 moves row 2 up to row 1, so a removal that did not allow for the shift
        // would take the wrong song.
        dialog.RemoveSelected();
        ASSERT_EQ(list->GetRowCount(), 1);
        EXPECT_EQ(list->GetEntry(0)->Title, kept);
    }
    // Cancel hands nothing over, and the quick song deck keeps its column widths.
    EXPECT_EQ(chosen.GetSize(), 0);
    // Getting the default of -1 back means that no width was written under the deck's key.
    EXPECT_EQ(profile->GetProfileInt("Versel", "ColWidth1", -1), -1);
}

TEST_F(SelectSongTest, AnAppliedTemplateRewritesEverySelectedChosenSong)
{
    CMainItemArray chosen;
    CSelectSongDlg dialog(chosen, true, nullptr);
    PumpEvents(50);
    SelectFinderRows(dialog, {0, 1});
    dialog.AddSelected();
    CListSong* list = dialog.GetChosenList();
    ASSERT_EQ(list->GetRowCount(), 2);
    for (long row = 0; row < 2; ++row)
        list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // Gives every song the same old time, so that a changed time below shows which songs were
    // saved again.
    ExecuteSql(Lib(), "UPDATE Songs SET ModificationTime='1/1/2001 00:00:00'");
    // The template is set on the previewed song alone; applying it has to reach both selected
    // rows.
    dialog.GetPreviewSong()->Template = "Dark Lyrics";
    dialog.OnTemplateApplied();
    for (int row = 0; row < 2; ++row) {
        const CSongListEntry* entry = list->GetEntry(row);
        CDbStatement q(Lib(), "SELECT ModificationTime FROM Songs WHERE Record=?");
        q.Bind(1, entry->Record);
        ASSERT_TRUE(q.Step());
        EXPECT_NE(q.ColumnUtf8(0), "1/1/2001 00:00:00") << row;
    }
}

TEST_F(SelectSongTest, FinderRowsDroppedOnTheChosenListAreAddedOnce)
{
    CMainItemArray chosen;
    CSelectSongDlg dialog(chosen, true, nullptr);
    PumpEvents(50);
    // The drop target is called directly, with no mouse and no drag source behind it.
    wxDropTarget* target = dialog.GetChosenList()->GetDropTarget();
    ASSERT_NE(target, nullptr);
    // The finder drags its rows as script cues and song files; a text is taken too.
    for (const wxDataFormat& format :
         {wxDataFormat(kScriptClipboardFormat), wxDataFormat(wxDF_FILENAME), wxDataFormat(wxDF_UNICODETEXT)})
        EXPECT_TRUE(target->GetDataObject()->IsSupported(format, wxDataObject::Set)) << format.GetId();

    SelectFinderRows(dialog, {1});
    EXPECT_EQ(target->OnDragOver(5, 5, wxDragCopy), wxDragCopy);
    EXPECT_EQ(target->OnData(5, 5, wxDragCopy), wxDragCopy);
    // The second drop of the same row is accepted as a copy but adds nothing, as with Add.
    EXPECT_EQ(target->OnData(5, 5, wxDragCopy), wxDragCopy);
    ASSERT_EQ(dialog.GetChosenList()->GetRowCount(), 1);
    EXPECT_EQ(dialog.GetChosenList()->GetEntry(0)->Title, dialog.GetFinder()->GetList()->GetEntry(1)->Title);

    // Nothing selected in the finder: the drag is refused.
    SelectFinderRows(dialog, {});
    EXPECT_EQ(target->OnDragOver(5, 5, wxDragCopy), wxDragNone);
}

TEST_F(SelectSongTest, TheGalleryChoosesTemplatesForChosenSongsOnly)
{
    CMainItemArray chosen;
    CSelectSongDlg dialog(chosen, true, nullptr);
    PumpEvents(50);
    CChildTemplateDialog* gallery = dialog.GetGallery();
    ASSERT_NE(gallery, nullptr);
    // The finder's row is previewed without the template choice.
    EXPECT_EQ(gallery->GetItem(), dialog.GetPreviewSong());
    EXPECT_FALSE(gallery->IsEnabled());
    SelectFinderRows(dialog, {0});
    dialog.AddSelected();
    EXPECT_EQ(gallery->GetItem(), dialog.GetPreviewSong());
    // The preview now comes from a chosen song, which is what turns the template choice on;
    // clearing the chosen list turns it off again.
    EXPECT_TRUE(gallery->IsEnabled());
    // The preview's page and media controls are there.
    for (int id : {1269, 1270, 1271, 1272, 1023, 1364, 1365, 1366, 1367, 1368})
        EXPECT_NE(dialog.FindWindow(id), nullptr) << id;
    dialog.ClearChosen();
    EXPECT_FALSE(gallery->IsEnabled());
}

} // namespace

TEST_F(SelectSongTest, SelectorOffersSongsWithStanzasAndReturnsTheSelectedRecordsInListOrder)
{
    // A song without stanzas is not offered.
    CLyricItem bare;
    // Saved with a title and an id but no stanza, so the library holds four songs while the
    // selector should list three.
    bare.SongTitle = "No Words";
    bare.SongID = "U-No Words";
    ASSERT_TRUE(SaveSongToLibrary(bare, true));
    const int amazing = FindSongRecordInLibrary("Amazing Grace", "U-Amazing Grace");
    const int holy = FindSongRecordInLibrary("Holy Holy Holy", "U-Holy Holy Holy");

    struct Case {
        std::vector<int> selectedRows; // after sorting by title, descending
        std::vector<int> records;
    };
    // Sorted downwards the rows are Holy, Be Thou and Amazing, so rows 0 and 2 give the records of
    // Holy and then Amazing. The empty case shows that OK without a selection is allowed.
    const Case cases[] = {{{}, {}}, {{0, 2}, {holy, amazing}}};
    for (const Case& c : cases) {
        SongSelection selection;
        // Starts at -1 so that a count of 0 must have been written by the dialog.
        selection.Count = -1;
        CSongSelector selector(selection, nullptr);
        CListSong* list = selector.GetList();
        ASSERT_EQ(list->GetRowCount(), 3);
        EXPECT_EQ(list->GetColumnCount(), 2);
        // A second click on the title column sorts it the other way.
        list->SortByColumn(0);
        // Stops the test if the list was not turned round, because the row numbers of the cases
        // rely on this order.
        ASSERT_EQ(list->GetItemText(0, 0), "Holy Holy Holy");
        EXPECT_EQ(list->GetItemText(0, 1), "U-Holy Holy Holy");
        for (int row : c.selectedRows)
            list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        // Presses OK from within the modal loop, with the button as the event's source, as a click
        // would.
        wxTheApp->CallAfter([&selector] {
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(selector.FindWindow(wxID_OK));
            selector.FindWindow(wxID_OK)->ProcessWindowEvent(ok);
        });
        EXPECT_EQ(selector.ShowModal(), wxID_OK);
        EXPECT_EQ(selection.Count, int(c.records.size()));
        EXPECT_EQ(selection.Records, c.records);
    }
}
