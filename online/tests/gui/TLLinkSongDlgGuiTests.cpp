// The Unlinked Teamlyre Song dialog over a song library made in the test: Link follows
// the finder's selection, Ignore sets the song aside, and linking a library song that
// another set's item links already asks first.
#include "controls/gui/ControlHooks.h"
#include "library/OleDb.h"
#include "library/tests/LibraryTestSupport.h"
#include "model/LyricItem.h"
#include "online/TeamlyreData.h"
#include "online/gui/ListSong.h"
#include "online/gui/PageSongFinder.h"
#include "online/gui/TLLinkSongDlg.h"
#include "platform/Profile.h"
#include "testsupport/EventPump.h"
#include "testsupport/ModalAnswer.h"

#include <gtest/gtest.h>
#include <wx/button.h>

namespace {

// Each test starts with a new library holding one song, "Amazing Grace", message boxes that are
// recorded instead of shown, and a set item that is not yet linked to the library.
class TLLinkSongTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        MessageBoxTestMode::Enable(true);
        profile = std::make_unique<CProfileFile>(dir + "/settings.ini");
        SetControlsProfile(profile.get());
        OpenNewLibrary();
        SaveTestSong("Amazing Grace", {});
        item.m_name = "Opening";
        item.m_songId = 12;
        item.m_viewId = 3;
        // As the tests show, 2 is the unlinked state; linking turns it into 1 and ignoring turns
        // it into 3.
        item.m_songState = 2;
        item.m_lyric = std::make_unique<CLyricItem>();
        item.m_lyric->SongTitle = "Amazing Grace (TL)";
        item.m_lyric->SongID = "TL-12-3";
    }
    void TearDown() override
    {
        // The sets are process-wide, and one test adds a set of its own, so they are emptied here
        // to keep it from causing a question in another test.
        TheTeamlyreData().ClearSets();
        PumpEvents(20);
        // The profile belongs to the fixture and is destroyed after TearDown, so the controls must
        // let go of it first.
        SetControlsProfile(nullptr);
        LibraryTest::TearDown();
    }
    static void SelectFirstRow(CTLLinkSongDlg& dialog)
    {
        CListSong* list = dialog.GetFinder()->GetList();
        // A failed ASSERT leaves this helper but not the calling test, which goes on with nothing
        // selected.
        ASSERT_GT(list->GetItemCount(), 0);
        list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        // Called directly so that the song and the Link button are up to date on return, without
        // waiting for the list's event.
        dialog.ShowLibrarySong();
    }

    std::unique_ptr<CProfileFile> profile;
    CTeamlyreItemSong item;
};

TEST_F(TLLinkSongTest, LinkFollowsTheSelectionAndIgnoreSetsTheSongAside)
{
    CTLLinkSongDlg dialog(item, nullptr);
    PumpEvents(50);
    EXPECT_FALSE(dialog.FindWindow(IDC_TL_LINK)->IsEnabled());
    SelectFirstRow(dialog);
    EXPECT_TRUE(dialog.FindWindow(IDC_TL_LINK)->IsEnabled());
    EXPECT_EQ(dialog.GetLibrarySong().SongTitle, "Amazing Grace");

    // ShowModal blocks, so the action has to be registered before it; Ignore itself must close the
    // dialog with wxID_OK.
    CModalAnswer answer([](wxDialog* opened) { static_cast<CTLLinkSongDlg*>(opened)->OnIgnore(); });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(item.GetSongState(), 3);
}

TEST_F(TLLinkSongTest, ALibrarySongThatCannotBeLoadedIsReportedAndShownEmpty)
{
    CTLLinkSongDlg dialog(item, nullptr);
    PumpEvents(50);
    // A stanza of a kind the library does not know makes the song unreadable.
    const int record = FindSongRecord("Amazing Grace", "U-Amazing Grace");
    // The rows are changed after the dialog has listed the song, so it can still be selected by
    // title while loading it fails.
    ExecuteSql(Lib(), "UPDATE Songs SET Cue=NULL WHERE Record=?", {record});
    ExecuteSql(Lib(), "UPDATE Verses SET Type=99 WHERE Record=?", {record});
    MessageBoxTestMode::Clear();
    // SelectFirstRow is not used here: the selection's own event must reach the dialog and trigger
    // the load.
    dialog.GetFinder()->GetList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    PumpEvents(20);
    ASSERT_FALSE(MessageBoxTestMode::Shown().empty());
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text,
              "Song \"Amazing Grace\" (U-Amazing Grace) has unexpected format and could not be loaded.");
    // A failed load must leave an empty song, so that a half-read one cannot be linked.
    EXPECT_TRUE(dialog.GetLibrarySong().SongTitle.empty());
}

TEST_F(TLLinkSongTest, ASearchThatLeavesNoRowSelectedDisablesLink)
{
    CTLLinkSongDlg dialog(item, nullptr);
    PumpEvents(50);
    SelectFirstRow(dialog);
    ASSERT_TRUE(dialog.FindWindow(IDC_TL_LINK)->IsEnabled());
    dialog.GetFinder()->GetSearchBox()->SetValue("no song of this title");
    dialog.GetFinder()->FindNow();
    PumpEvents(50);
    EXPECT_EQ(dialog.GetFinder()->GetList()->GetFirstSelectedEntry(), nullptr);
    EXPECT_FALSE(dialog.FindWindow(IDC_TL_LINK)->IsEnabled());
}

TEST_F(TLLinkSongTest, NewForALinkedSongSavesACopyAndKeepsTheItemAsItWas)
{
    item.m_songState = 1;
    // Remembers which object the item owns; comparing pointers later catches a replacement even by
    // a song with equal text.
    const CLyricItem* held = item.m_lyric.get();
    CTLLinkSongDlg dialog(item, nullptr);
    PumpEvents(50);
    CModalAnswer answer([](wxDialog* opened) {
        // The Save Song dialog opens inside New...; it is confirmed as it stands.
        CModalAnswer save([](wxDialog* saveDialog) { saveDialog->EndModal(wxID_OK); });
        static_cast<CTLLinkSongDlg*>(opened)->OnNew();
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(item.GetSongState(), 1);
    EXPECT_EQ(item.m_lyric.get(), held);
    EXPECT_EQ(item.m_lyric->SongTitle, "Amazing Grace (TL)");
    // A record number of 0 or more means the song was found, saved under the item's own title and
    // ID.
    EXPECT_GE(FindSongRecord("Amazing Grace (TL)", "TL-12-3"), 0);
}

TEST_F(TLLinkSongTest, LinkingASongLinkedElsewhereAsksFirst)
{
    // Another set's item links the library song already.
    CTeamlyreSet set;
    auto other = std::make_unique<CTeamlyreItemSong>();
    other->m_songState = 1;
    other->m_lyric = std::make_unique<CLyricItem>();
    // This is the ID of the library song that the fixture saved, which is how the dialog can tell
    // that the song is already linked.
    other->m_lyric->SongID = "U-Amazing Grace";
    set.m_items.Add(std::move(other));
    // The dialog is given just the one item, so the other link has to be in the shared data for it
    // to be found. The set is moved because its items are held by unique_ptr.
    TheTeamlyreData().m_sets.push_back(std::move(set));

    CTLLinkSongDlg dialog(item, nullptr);
    PumpEvents(50);
    SelectFirstRow(dialog);
    MessageBoxTestMode::Clear();
    // The answer is queued beforehand, since the question is asked and answered inside OnLink.
    MessageBoxTestMode::QueueAnswer(IDNO);
    int result = 0;
    {
        CModalAnswer answer([&](wxDialog* opened) {
            static_cast<CTLLinkSongDlg*>(opened)->OnLink();
            // Had OnLink closed the dialog, IsModal would be false by now; 1 records that it was
            // still open. The handler then has to close it, or ShowModal would not return.
            result = opened->IsModal() ? 1 : 0;
            opened->EndModal(wxID_CANCEL);
        });
        EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    }
    EXPECT_EQ(result, 1);   // No left the dialog open
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text,
              "This song is already linked to another Teamlyre song. Do you want to continue?");
    EXPECT_EQ(item.GetSongState(), 2);
    EXPECT_EQ(item.m_lyric->SongID, "TL-12-3");

    // The other link is still there, so the question comes again, and Yes lets the link go ahead:
    // the item takes over the library song, which gets the item's song ID 12 and can be found by
    // the pair 12 and 3.
    MessageBoxTestMode::QueueAnswer(IDYES);
    CModalAnswer answer([](wxDialog* opened) { static_cast<CTLLinkSongDlg*>(opened)->OnLink(); });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(item.GetSongState(), 1);
    ASSERT_TRUE(item.m_lyric);
    EXPECT_EQ(item.m_lyric->SongTitle, "Amazing Grace");
    EXPECT_EQ(item.m_lyric->TLSongID, 12);
    EXPECT_GE(FindSongRecordByTLIds(12, 3), 0);
}

} // namespace
