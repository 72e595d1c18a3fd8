// The real cue properties box with a cue that belongs to no window (a new song): the box
// keeps it while it shows it and deletes it when it closes or opens another cue; its
// new-song mark goes with the cue; the content-source word tells the script view, the
// cue deck and other windows apart.
#include "cueeditor/box/tests/gui/CueBoxFixture.h"

#include "firing/SelectEngineRules.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"

#include <wx/panel.h>

#include <algorithm>

using namespace scriptviewtest;

namespace {

struct CueBoxNewCueTest : cueboxtest::CueBoxHostTest {
    void SeeItemDeleting(const CItem* item) override { deleted.push_back(item); }

    bool WasDeleted(const void* item) const
    {
        return std::find(deleted.begin(), deleted.end(), item) != deleted.end();
    }

    // A new song as the template chooser leaves it.
    std::unique_ptr<CMainItem> NewSong()
    {
        auto song = std::make_unique<CLyricItem>();
        song->SongID = "NEW1";
        return song;
    }

    std::vector<const void*> deleted;
};

} // namespace

TEST_F(CueBoxNewCueTest, TheBoxKeepsANewCueUntilAnotherCueOpens)
{
    Lyric(1);
    Rebuild();
    std::unique_ptr<CMainItem> song = NewSong();
    const CMainItem* raw = song.get();
    ASSERT_TRUE(box->ShowNewCue(frame, std::move(song), -1, PageCue, 0));
    box->MarkNewSong();
    EXPECT_TRUE(box->IsOpen());
    EXPECT_EQ(box->GetOpenedCue(), raw);
    EXPECT_EQ(box->GetViewMode(), 0);
    EXPECT_EQ(box->GetCurrentPage(), PageCue);
    EXPECT_TRUE(box->IsNewSong());
    EXPECT_FALSE(WasDeleted(raw));

    // Another cue: the new one is let go, and so is its mark.
    EditRow(0);
    EXPECT_TRUE(WasDeleted(raw));
    EXPECT_EQ(box->GetOpenedCue(), doc->FindItem(1, true));
    EXPECT_FALSE(box->IsNewSong());
}

TEST_F(CueBoxNewCueTest, CancelDeletesTheNewCueAndARefusedQuestionDeletesTheOneOffered)
{
    std::unique_ptr<CMainItem> first = NewSong();
    const CMainItem* firstRaw = first.get();
    ASSERT_TRUE(box->ShowNewCue(frame, std::move(first), -1, PageCue, 0));
    wxCommandEvent cancel(wxEVT_BUTTON, kBoxCancel);
    box->GetEventHandler()->ProcessEvent(cancel);
    Settle();
    EXPECT_FALSE(box->IsOpen());
    EXPECT_TRUE(WasDeleted(firstRaw));

    // With edits pending, Cancel on the question keeps the old cue; the offered one goes.
    // (A new cue may take the freed one's address: only deletions from here count.)
    deleted.clear();
    std::unique_ptr<CMainItem> second = NewSong();
    const CMainItem* secondRaw = second.get();
    ASSERT_TRUE(box->ShowNewCue(frame, std::move(second), -1, PageCue, 0));
    box->SetModified(true);
    MessageBoxTestMode::QueueAnswer(IDCANCEL);
    std::unique_ptr<CMainItem> third = NewSong();
    const CMainItem* thirdRaw = third.get();
    EXPECT_FALSE(box->ShowNewCue(frame, std::move(third), -1, PageCue, 0));
    EXPECT_TRUE(WasDeleted(thirdRaw));
    EXPECT_FALSE(WasDeleted(secondRaw));
    EXPECT_EQ(box->GetOpenedCue(), secondRaw);
    EXPECT_TRUE(box->IsModified());
}

TEST_F(CueBoxNewCueTest, TheContentSourceTellsTheScriptViewTheCueDeckAndOthersApart)
{
    Lyric(1);
    Rebuild();
    EditRow(0);
    EXPECT_EQ(CCuePropertiesDialog2::GetContentSourceState(), 0);

    auto* cueDeck = new wxPanel(frame, PaneCues);
    auto* inside = new wxPanel(cueDeck, wxID_ANY);
    auto* elsewhere = new wxPanel(frame, wxID_ANY);
    CMediaItem deckCue(CueTypeImage);
    CMediaItem otherCue(CueTypeImage);
    ASSERT_TRUE(box->ShowCue(inside, &deckCue, 0, PageCue, false, -1, -1, false, false));
    EXPECT_EQ(CCuePropertiesDialog2::GetContentSourceState(), 1);
    ASSERT_TRUE(box->ShowCue(elsewhere, &otherCue, 0, PageCue, false, -1, -1, false, false));
    EXPECT_EQ(CCuePropertiesDialog2::GetContentSourceState(), -1);
    box->CloseBox(true);
}
