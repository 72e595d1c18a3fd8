// The deck's cue list control in a test deck window: rows mirrored from the engine,
// selection both ways, Ctrl+A, grey rows, menus, the three views and the thumbnails.
#include "dialogs/firing/CueEngineWnd.h"
#include "dialogs/firing/CueListCtrl.h"
#include "firing/tests/FiringFakes.h"

#include "testsupport/EventPump.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

namespace {

// Each test calls Make itself, because the kind of list and its menus differ. The host is set
// before any window exists and taken away before the frame is destroyed, so a closing deck no
// longer reaches it.
class CueListTest : public ::testing::Test {
protected:
    void Make(int kind, int menuNoSelection, int menuSelection)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "deck", wxPoint(50, 50), wxSize(500, 400));
        deck = new CCueEngineWnd(frame, wxID_ANY, kind, kind == 0 ? 100 : 0, menuNoSelection, menuSelection,
                                 kind == 0 ? kCueDeckSourceId : 501700);
        frame->Show();
        PumpEvents();
    }
    void SetUp() override { SetFiringHost(&host); }
    void TearDown() override
    {
        SetFiringHost(nullptr);
        // The frame is null if a test ended before Make.
        if (frame)
            frame->Destroy();
        PumpEvents(20);
    }
    // Hands the cue to the engine, not to the list, so the tests see whether the list follows. The
    // inserted cue ends up as the selected row, and the next one lands after it.
    void Add(std::unique_ptr<CMainItem> item, const char* name)
    {
        item->SetTitle(name);
        std::vector<std::unique_ptr<CMainItem>> items;
        items.push_back(std::move(item));
        deck->Engine().InsertItems(std::move(items), 0, 0);
    }
    firingtest::RecordingHost host;
    wxFrame* frame = nullptr;
    CCueEngineWnd* deck = nullptr;
};

TEST_F(CueListTest, RowsSelectionCtrlAAndMenus)
{
    Make(0, IDR_CUEBOX_MENU, IDR_CUEBOX_SELECTED_MENU);
    CCueListCtrl& list = deck->List();
    EXPECT_EQ(list.GetContextMenuId(), IDR_CUEBOX_MENU);
    Add(std::make_unique<CMediaItem>(CueTypeImage), "one");
    Add(std::make_unique<CMediaItem>(CueTypeVideo), "two");
    Add(std::make_unique<CTextItem>(), "three");
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItemText(1), "two");
    // Only the last inserted row stays selected, in the list as in the rows.
    EXPECT_EQ(list.GetSelectedItemCount(), 1);
    // GetItemState returns just the bits asked for, so a selected row gives the flag itself and an
    // unselected one gives 0.
    EXPECT_EQ(list.GetItemState(2, wxLIST_STATE_SELECTED), wxLIST_STATE_SELECTED);
    EXPECT_EQ(list.GetContextMenuId(), IDR_CUEBOX_SELECTED_MENU);

    // A click picks the row in the rows too.
    wxRect rect;
    ASSERT_TRUE(list.GetItemRect(0, rect));
    wxUIActionSimulator sim;
    // The row's rectangle is in client coordinates while the simulator moves the pointer on the
    // screen, hence the conversion.
    sim.MouseMove(list.ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2)));
    sim.MouseClick();
    // The click comes back through the window system at a time of its own, so this waits up to two
    // seconds and stops as soon as the row is selected. The checks after the loop decide the
    // result.
    const wxLongLong end = wxGetLocalTimeMillis() + 2000;
    while (deck->Engine().GetSelectedRow() != 0 && wxGetLocalTimeMillis() < end)
        PumpEvents(20);
    EXPECT_EQ(deck->Engine().GetSelectedRow(), 0);
    EXPECT_EQ(deck->Engine().Rows().GetSelectedCount(), 1);

    // Simulated keys go to the window with the focus, so the focus must have settled before Ctrl+A
    // is sent.
    list.SetFocus();
    PumpEvents(50);
    sim.Char('a', wxMOD_CONTROL);
    const wxLongLong end2 = wxGetLocalTimeMillis() + 2000;
    while (!list.AreAllSelected() && wxGetLocalTimeMillis() < end2)
        PumpEvents(20);
    EXPECT_TRUE(list.AreAllSelected());
    EXPECT_EQ(list.GetSelectedItemCount(), 3);
    EXPECT_EQ(list.GetSelectionState(false), CueSelectionSeveral);

    // Firing from the deck and the output's advance word through the window.
    deck->Engine().SelectAndFireRow(0, 0, kCueDeckSourceId);
    ASSERT_EQ(host.fires.size(), 1u);
    EXPECT_EQ(host.fires[0].window, deck);
    // The notice is posted, so nothing happens until events are pumped. Row 0 was fired last; the
    // advance fires row 1 and moves the selection along with it.
    PostAdvanceDue(deck, -3);
    PumpEvents(50);
    ASSERT_EQ(host.fires.size(), 2u);
    EXPECT_EQ(host.fires[1].item, deck->Engine().Rows().GetItem(1)->GetUniqueNumber());
    EXPECT_EQ(list.GetItemState(1, wxLIST_STATE_SELECTED), wxLIST_STATE_SELECTED);
    EXPECT_EQ(list.GetItemState(0, wxLIST_STATE_SELECTED), 0);
}

TEST_F(CueListTest, PlaylistGreysWhatItCannotPlayAndShowsItsPlaceholder)
{
    Make(3, IDR_AUDIO_DECK_MENU, -1);
    CCueListCtrl& list = deck->List();
    // Clears all 32 option bits before setting one, so the greying does not depend on the list's
    // default options.
    list.SetOptionFlag(0xFFFFFFFFu, false);
    list.SetOptionFlag(0x40, true);
    Add(std::make_unique<CMediaItem>(CueTypeSound), "song");
    Add(std::make_unique<CTextItem>(), "words");
    const wxColour grey = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    EXPECT_NE(list.GetItemTextColour(0), grey);
    EXPECT_EQ(list.GetItemTextColour(1), grey);
    EXPECT_TRUE(deck->Engine().Rows().IsDimmed(1));
    EXPECT_EQ(list.GetContextMenuId(), IDR_AUDIO_DECK_MENU);   // the same menu with a selection

    CCueEngineWnd* fresh = new CCueEngineWnd(frame, wxID_ANY, 3, 1, IDR_PLAYLIST_MENU, IDR_PLAYLIST_MENU, 501701);
    fresh->SetSize(200, 200);
    // This row has no cue at all. With the placeholder on, the list shows its text and tip for the
    // row, yet reports a selection state of 0.
    fresh->Engine().Rows().Insert(0, nullptr, -1, true);
    fresh->List().SetPlaceholder(true);
    EXPECT_EQ(fresh->List().GetItemText(0), "[playlist]");
    EXPECT_EQ(fresh->List().GetRowTipText(0), "[playlist]");
    EXPECT_EQ(fresh->List().GetSelectionState(true), 0u);
}

TEST_F(CueListTest, ViewsAndThumbnails)
{
    Make(0, IDR_CUEBOX_MENU, IDR_CUEBOX_SELECTED_MENU);
    Add(std::make_unique<CMediaItem>(CueTypeSound), "sound");
    auto text = std::make_unique<CTextItem>();
    // Leaves the cue exactly one page, the one its thumbnail is drawn from.
    text->Slides.RemoveAll();
    text->Slides.Add(CVerse(SlideText));
    Add(std::move(text), "text");
    CCueListCtrl& list = deck->List();

    deck->Engine().OnViewCommand(ID_VIEW_THUMBNAILS);
    EXPECT_TRUE(list.HasFlag(wxLC_ICON));
    // One image per row in row order: 0 is the sound cue, 1 the text cue.
    ASSERT_EQ(list.GetThumbnailImages()->GetImageCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const wxImage image = list.GetThumbnailImages()->GetBitmap(i).ConvertToImage();
        ASSERT_EQ(image.GetWidth(), 96);
        ASSERT_EQ(image.GetHeight(), 96);
        // One point in the corner and one on each of the right, bottom and left edges, all on the
        // one-pixel grey frame.
        for (wxPoint p : {wxPoint(0, 0), wxPoint(95, 40), wxPoint(40, 95), wxPoint(0, 60)}) {
            EXPECT_EQ(image.GetRed(p.x, p.y), 192) << i << " " << p.x << "," << p.y;
            EXPECT_EQ(image.GetBlue(p.x, p.y), 192) << i;
        }
    }
    // The text page is narrower than tall: white bands above and below it.
    const wxImage page = list.GetThumbnailImages()->GetBitmap(1).ConvertToImage();
    EXPECT_EQ(page.GetRed(48, 3), 255);
    EXPECT_EQ(page.GetGreen(48, 92), 255);
    // A sound cue has no page: its type's placeholder fills the frame.
    const wxImage sound = list.GetThumbnailImages()->GetBitmap(0).ConvertToImage();
    // Counts pixels that are not pure white inside the frame. Columns and rows 1 to 94 make 8836
    // pixels, so more than 4418 must be drawn.
    int drawn = 0;
    for (int y = 1; y < 95; ++y)
        for (int x = 1; x < 95; ++x)
            drawn += sound.GetRed(x, y) != 255 || sound.GetGreen(x, y) != 255 || sound.GetBlue(x, y) != 255;
    EXPECT_GT(drawn, 94 * 94 / 2);

    deck->Engine().OnViewCommand(ID_VIEW_ICONS);
    // Leaving the thumbnail view empties the image list, while the rows stay through every change
    // of view.
    EXPECT_EQ(list.GetThumbnailImages()->GetImageCount(), 0);
    deck->Engine().OnViewCommand(ID_VIEW_LIST);
    EXPECT_TRUE(list.HasFlag(wxLC_LIST));
    EXPECT_EQ(list.GetItemCount(), 2);
}

// Many rows arriving at once: the list scrolls once, to the last row asked for, after
// the rows are in (and to a row's new place when a sort moved it meanwhile).
TEST_F(CueListTest, ScrollsToTheLastRowAskedForOnceRowsAreIn)
{
    Make(0, IDR_CUEBOX_MENU, IDR_CUEBOX_SELECTED_MENU);
    CCueListCtrl& list = deck->List();
    std::vector<std::unique_ptr<CMainItem>> items;
    for (int i = 0; i < 400; ++i) {
        items.push_back(std::make_unique<CMediaItem>(CueTypeImage));
        // The zero-padded number makes name order equal to row order, which the sort below relies
        // on.
        items.back()->SetTitle(wxString::Format("Cue %03d", i));
    }
    deck->Engine().InsertItems(std::move(items), 0, 0);
    // A row counts as shown when its top left corner is inside the client area, even if its lower
    // part is cut off.
    auto shown = [&list](int row) {
        wxRect rect;
        return list.GetItemRect(row, rect) && wxRect(list.GetClientSize()).Contains(rect.GetTopLeft());
    };
    PumpEvents();
    EXPECT_TRUE(shown(399));
    EXPECT_FALSE(shown(0));

    // No events are pumped between this request and the sort, so the scroll is still waiting when
    // the row moves. "Zed last" sorts after "Cue 399", which takes the cue from row 0 to row 399,
    // and the list must scroll there and not to the new row 0.
    deck->Engine().Rows().EnsureVisible(0);
    deck->Engine().Rows().GetItem(0)->SetTitle("Zed last");
    deck->Engine().SetSortKey(CueSortName);
    deck->Engine().SortRows();
    PumpEvents();
    EXPECT_EQ(list.GetItemText(399), "Zed last");
    EXPECT_TRUE(shown(399));
    EXPECT_FALSE(shown(0));
}

TEST(CueListFiles, SingleDroppedFile)
{
    struct Case {
        wxArrayString files;
        wxString expected;
    };
    auto files = [](std::initializer_list<const char*> names) {
        wxArrayString a;
        for (const char* n : names)
            a.push_back(n);
        return a;
    };
    // A path comes back for exactly one file that is not a .cvk or .cvm; no file, two files or
    // either of those types gives an empty string.
    const Case cases[] = {
        {files({}), ""},
        {files({"/tmp/a.jpg"}), "/tmp/a.jpg"},
        {files({"/tmp/a.jpg", "/tmp/b.jpg"}), ""},
        {files({"/tmp/service.cvk"}), ""},
        {files({"/tmp/old.cvm"}), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSingleDroppedFile(c.files), c.expected) << (c.files.empty() ? "" : c.files[0]);
}

} // namespace
