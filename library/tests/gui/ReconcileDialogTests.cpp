// The Reconcile dialog over reconcile data of a small library kept in the test: its rows,
// the colours of the Modified and Status cells on the screen, and its buttons.
#include "dialogs/library/ReconcileDialog.h"
#include "model/LyricItem.h"
#include "platform/MessageBox.h"
#include "testsupport/EventPump.h"
#include "testsupport/ScreenGrab.h"

#include <gtest/gtest.h>
#include <wx/button.h>

#include <map>

namespace {

class FakeLibrary : public IReconcileLibrary {
public:
    bool IsWritable() const override { return true; }
    SongLoad LoadSong(const wxString& title, const wxString& songId, CLyricItem& copy, bool) override
    {
        const auto found = songs.find(title + "|" + songId);
        if (found == songs.end())
            return SongLoad::NoRecord;
        copy.SongTitle = title;
        copy.SongID = songId;
        copy.ModificationTime = found->second;
        return SongLoad::Loaded;
    }
    bool SaveSong(CLyricItem& song) override
    {
        songs[song.SongTitle + "|" + song.SongID] = song.ModificationTime;
        return true;
    }
    std::map<wxString, int64_t> songs;
};

std::unique_ptr<CLyricItem> Cue(const wxString& title, const wxString& id, int64_t modified)
{
    auto cue = std::make_unique<CLyricItem>();
    cue->SongTitle = title;
    cue->SongID = id;
    cue->ModificationTime = modified;
    cue->CreateTime = 1;
    return cue;
}

// The colour in the middle of a cell.
wxColour CellPixel(CReconcileDialog& dialog, int row, int column)
{
    CReconcileList* list = dialog.GetList();
    const wxImage image = testsupport::GrabWindow(list);
    int x = 0;
    for (int c = 0; c < column; ++c)
        x += list->ColumnWidth(c);
    x += list->ColumnWidth(column) - 4;
    const int height = list->GetCharHeight() + list->FromDIP(6);
    const int y = row * height + height / 2;
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

TEST(ReconcileDialog, ColoursShowTheNewestCopiesAndLockedCues)
{
    MessageBoxTestMode::Enable(true);
    FakeLibrary library;
    library.songs["Grace|U-0005-1"] = 100;
    std::vector<std::pair<int, CLyricItem*>> refreshed;
    CReconcileDataNew data(library, [&](int holder, CLyricItem* cue, const CLyricItem& source) {
        refreshed.push_back({holder, cue});
        cue->ModificationTime = source.ModificationTime;
    });
    auto older = Cue("Grace", "U-0005-1", 50);
    auto locked = Cue("Grace", "U-0005-1", 40);
    data.AddLyricItem(older.get(), kHolderScript, false);
    data.AddLyricItem(locked.get(), kHolderCueDeck, true);

    auto* dialog = new CReconcileDialog(data, nullptr, CReconcileDialog::ShowAllProblems);
    dialog->Show();
    ASSERT_TRUE(PumpUntil([&] { return dialog->IsShownOnScreen(); }));
    PumpEvents(200);
    ASSERT_EQ(dialog->GetList()->GetItemCount(), 3u);
    EXPECT_EQ(dialog->GetList()->CellText(0, 0), "Grace");
    EXPECT_EQ(dialog->GetList()->CellText(1, 5), "Script");
    EXPECT_EQ(dialog->GetList()->CellText(2, 6), "locked");

    // The library copy is the newest: green; the older cues red; the locked cue's status red.
    EXPECT_EQ(CellPixel(*dialog, 0, CReconcileList::kModifiedColumn), wxColour(0, 255, 0));
    EXPECT_EQ(CellPixel(*dialog, 1, CReconcileList::kModifiedColumn), wxColour(255, 0, 0));
    EXPECT_EQ(CellPixel(*dialog, 1, CReconcileList::kStatusColumn), wxColour(0, 255, 0));
    EXPECT_EQ(CellPixel(*dialog, 2, CReconcileList::kStatusColumn), wxColour(255, 0, 0));

    // The locked cue cannot be refreshed; Refresh All passes it by.
    dialog->GetList()->SetSelection(2);
    dialog->UpdateButtons();
    EXPECT_FALSE(dialog->GetButton(CReconcileDialog::IDC_REFRESH)->IsEnabled());
    EXPECT_TRUE(dialog->GetButton(CReconcileDialog::IDC_REFRESH_ALL)->IsEnabled());
    dialog->OnRefreshAll();
    ASSERT_EQ(refreshed.size(), 1u);
    EXPECT_EQ(refreshed[0].second, older.get());
    EXPECT_EQ(locked->ModificationTime, 40);
    PumpEvents(100);
    EXPECT_EQ(CellPixel(*dialog, 1, CReconcileList::kModifiedColumn), wxColour(0, 255, 0));

    // Update writes the selected cue into the record after the question.
    dialog->GetList()->SetSelection(2);
    MessageBoxTestMode::QueueAnswer(IDYES);
    dialog->OnUpdate();
    EXPECT_EQ(library.songs["Grace|U-0005-1"], 40);
    dialog->Destroy();
    PumpEvents(30);
    MessageBoxTestMode::Clear();
}

} // namespace
