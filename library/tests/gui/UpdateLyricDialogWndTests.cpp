// "Reconcile Lyric Cue" on the screen: which side is marked more recent, the default
// button per case, and Refresh taking the record's content into the cue from the dialog.
#include "library/SongLibrary.h"
#include "dialogs/library/UpdateLyricDialogWnd.h"
#include "model/LyricItem.h"
#include "testsupport/ModalAnswer.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/stattext.h>

namespace {

// One row of the table: the two modification times, the two locks, and the button that must be the
// default for them.
struct DefaultCase {
    int64_t cueTime, recordTime;
    bool cueLocked, libraryLocked;
    int expected;   // the default button's id
};

class UpdateLyricDialogWndTest : public ::testing::TestWithParam<DefaultCase> {};

// Gives both sides the same title, ID and create time, so the two songs of a test differ just in
// author and modification time.
void Fill(CLyricItem& song, const wxString& author, int64_t modified)
{
    song.SongTitle = "Amazing Grace";
    song.SongID = "22";
    song.Author = author;
    song.ModificationTime = modified;
    song.CreateTime = 10;
}

} // namespace

// Runs the dialog once per table row, reads its state while it is on the screen, and compares that
// state after it has closed.
TEST_P(UpdateLyricDialogWndTest, TheDefaultButtonFollowsWhichSideIsNewerAndWhatMayChange)
{
    const DefaultCase c = GetParam();
    CLyricItem cue, record;
    Fill(cue, "Cue author", c.cueTime);
    Fill(record, "Record author", c.recordTime);
    // The lock belongs to the one shared library, not to the dialog, so it is taken off again
    // after the run; otherwise later tests would start with a locked library.
    TheSongLibrary().SetLocked(c.libraryLocked);
    CUpdateLyricDialogWnd dialog(nullptr, 22987, "Script");
    dialog.KeepCue = c.cueLocked ? 1 : 0;
    dialog.CueSong = &cue;
    dialog.LibrarySong = &record;
    int defaultId = 0;
    bool cueMarked = false, recordMarked = false;
    wxString message;
    // The callback runs while the dialog is shown, the moment at which the marks and the default
    // button can be read. It copies them out and then closes the dialog with Cancel, for which
    // RunModal returns false.
    CModalAnswer answer([&](wxDialog* shown) {
        defaultId = dialog.GetDefaultButton() ? dialog.GetDefaultButton()->GetId() : 0;
        cueMarked = shown->FindWindow(CUpdateLyricDialogWnd::IDC_CUE_NEWER)->IsShown();
        recordMarked = shown->FindWindow(CUpdateLyricDialogWnd::IDC_RECORD_NEWER)->IsShown();
        message = static_cast<wxStaticText*>(shown->FindWindow(CUpdateLyricDialogWnd::IDC_MESSAGE))->GetLabel();
        shown->EndModal(wxID_CANCEL);
    });
    EXPECT_FALSE(dialog.RunModal());
    TheSongLibrary().SetLocked(false);
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(defaultId, c.expected);
    // Equal times count for the record: with 0 and 0 the cue mark is hidden and the record mark is
    // shown, though the default button is then Cancel.
    EXPECT_EQ(cueMarked, c.cueTime > c.recordTime);
    EXPECT_EQ(recordMarked, c.cueTime <= c.recordTime);
    EXPECT_TRUE(message.StartsWith("Script\n")) << message;
    EXPECT_NE(message.Find("Amazing Grace"), wxNOT_FOUND) << message;
}

// With nothing locked the newer side decides: 100 against 200 makes Refresh the default, 300
// against 200 makes Update the default. A lock on the side that would be written to turns the
// default into Cancel.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateLyricDialogWndTest,
    ::testing::Values(DefaultCase{100, 200, false, false, CUpdateLyricDialogWnd::IDC_REFRESH},
                      DefaultCase{300, 200, false, false, CUpdateLyricDialogWnd::IDC_UPDATE},
                      DefaultCase{300, 200, false, true, wxID_CANCEL},    // library locked: Ignore
                      DefaultCase{100, 200, true, false, wxID_CANCEL},    // cue locked: Ignore
                      DefaultCase{0, 0, false, false, wxID_CANCEL}));   // record without a time

// Presses Refresh with the "process all" box ticked. The callback never ends the dialog itself, so
// RunModal returns only because the button's own handler closes it.
TEST(UpdateLyricDialogWnd, RefreshTakesTheRecordAndRemembersWhenAllAreProcessed)
{
    CLyricItem cue, record;
    Fill(cue, "Cue author", 100);
    Fill(record, "Record author", 200);
    // Set on the cue alone, so the check below shows that Refresh takes over the record's content
    // but leaves the cue's own number.
    cue.UniqueNumber = 9;
    CUpdateLyricDialogWnd dialog(nullptr, 510, "Cues");
    dialog.CueSong = &cue;
    dialog.LibrarySong = &record;
    CModalAnswer answer([](wxDialog* shown) {
        // SetValue sends no checkbox event, so the dialog has to learn the answer from the state
        // of the box.
        static_cast<wxCheckBox*>(shown->FindWindow(CUpdateLyricDialogWnd::IDC_PROCESS_ALL))->SetValue(true);
        wxCommandEvent click(wxEVT_BUTTON, CUpdateLyricDialogWnd::IDC_REFRESH);
        click.SetEventObject(shown->FindWindow(CUpdateLyricDialogWnd::IDC_REFRESH));
        // Handing the event to the button's handler lets it travel up to the dialog as a real
        // click would, without a mouse or input focus.
        shown->FindWindow(CUpdateLyricDialogWnd::IDC_REFRESH)->GetEventHandler()->ProcessEvent(click);
    });
    EXPECT_TRUE(dialog.RunModal());
    EXPECT_EQ(cue.Author, "Record author");
    EXPECT_EQ(cue.UniqueNumber, 9);
    EXPECT_EQ(dialog.RememberedAnswer, CUpdateLyricDialog::AnswerRefresh);
}

// Most passes never show a cue: the window is made the first time one is shown, and a
// second cue of the pass reuses it.
TEST(UpdateLyricDialogWnd, TheWindowIsBuiltWhenTheFirstCueIsShown)
{
    CLyricItem cue, record;
    Fill(cue, "Cue author", 100);
    Fill(record, "Record author", 200);
    // Compared as a difference, because windows from elsewhere in the test program may be in the
    // list too.
    const size_t windowsBefore = wxTopLevelWindows.GetCount();
    CUpdateLyricDialogWnd dialog(nullptr, 510, "Cues");
    EXPECT_EQ(dialog.GetWindow(), nullptr);
    EXPECT_EQ(wxTopLevelWindows.GetCount(), windowsBefore);
    EXPECT_FALSE(dialog.RunModal());   // no cue: nothing shown, nothing built
    EXPECT_EQ(dialog.GetWindow(), nullptr);

    dialog.CueSong = &cue;
    dialog.LibrarySong = &record;
    std::vector<wxDialog*> shownWindows;
    // A fresh answer is set up for each of the two passes, while the dialog object stays the same;
    // the window pointers collected show whether it was rebuilt.
    for (int pass = 0; pass < 2; ++pass) {
        CModalAnswer answer([&](wxDialog* shown) {
            shownWindows.push_back(shown);
            shown->EndModal(wxID_CANCEL);
        });
        EXPECT_FALSE(dialog.RunModal());
    }
    // An assertion that ends the test here, since the lines below index both elements.
    ASSERT_EQ(shownWindows.size(), 2u);
    EXPECT_EQ(shownWindows[0], dialog.GetWindow());
    EXPECT_EQ(shownWindows[1], shownWindows[0]);
    EXPECT_EQ(shownWindows[0]->GetTitle(), "Reconcile Lyric Cue");
}

// The box opens centred over the window it belongs to, whole, also once the window system
// has given it its final size.
TEST(UpdateLyricDialogWnd, OpensCentredOverItsOwner)
{
    auto* owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(200, 150), wxSize(1000, 700));
    owner->Show();
    // Lets the window system show and place the owner before the dialog takes its position from
    // it.
    wxYield();
    CLyricItem cue, record;
    Fill(cue, "Cue author", 300);
    Fill(record, "Record author", 200);
    CUpdateLyricDialogWnd dialog(owner, 510, "Cues");
    dialog.CueSong = &cue;
    dialog.LibrarySong = &record;
    wxRect seen;
    CModalAnswer answer([&](wxDialog* shown) {
        // Reading the rectangle is put off until pending events are handled, when size and
        // position are final. The pointer is captured by value because the callback's parameter is
        // gone by then.
        shown->CallAfter([&seen, shown] {
            seen = shown->GetScreenRect();
            shown->EndModal(wxID_CANCEL);
        });
    });
    dialog.RunModal();
    // Taken before the owner is destroyed, and after the run, so it is the place the owner really
    // got.
    const wxRect inside = owner->GetScreenRect();
    owner->Destroy();
    wxYield();
    EXPECT_TRUE(inside.Contains(seen)) << seen.x << "," << seen.y << " " << seen.width << "x" << seen.height;
    // Left and right margins must match: a box 400 wide in an owner 1000 wide leaves 300 on both
    // sides. The tolerance of 2 allows for rounding with odd sizes.
    EXPECT_NEAR(seen.x - inside.x, inside.GetRight() - seen.GetRight(), 2);
    EXPECT_NEAR(seen.y - inside.y, inside.GetBottom() - seen.GetBottom(), 2);
}
