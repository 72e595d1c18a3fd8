// The small controls: the content list's drag answers against a play-order tree, colour
// cells, the blinking tool, scroll bars hidden, the message window's face and image lists.
#include "controls/gui/DialogHelpers.h"
#include "controls/gui/SmallControls.h"
#include "GuiTestHelpers.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>
#include <wx/aui/auibar.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

namespace {

// A tree of five visible items with ids 1..5 stacked 20 pixels apart from y 0; item 1 the
// first root, 2 and 3 its children, 4 and 5 roots.
class FakeTree : public IPlayOrderTree {
public:
    wxRect screen{500, 100, 200, 100};
    bool refuse = false;
    bool song = true;
    int insertAfter = 0;
    int dropPosition = -1;
    int firstVisible = 0;
    std::vector<int> ensured;

    static wxTreeItemId Id(int n) { return n ? wxTreeItemId(reinterpret_cast<void*>(static_cast<intptr_t>(n))) : wxTreeItemId(); }
    static int N(const wxTreeItemId& id) { return static_cast<int>(reinterpret_cast<intptr_t>(id.GetID())); }

    bool HasSong() const override { return song; }
    wxRect GetTreeScreenRect() const override { return screen; }
    wxPoint TreeScreenToClient(const wxPoint& p) const override { return p - screen.GetPosition(); }
    wxTreeItemId HitTestItem(const wxPoint& c) const override
    {
        const int n = c.y / 20 + 1;
        return n >= 1 && n <= 5 ? Id(n) : wxTreeItemId();
    }
    wxTreeItemId GetFirstRoot() const override { return Id(1); }
    wxTreeItemId GetParentItem(const wxTreeItemId& item) const override
    {
        return N(item) == 2 || N(item) == 3 ? Id(1) : wxTreeItemId();
    }
    bool IsItemExpanded(const wxTreeItemId&) const override { return false; }
    wxTreeItemId GetPrevVisibleItem(const wxTreeItemId& item) const override { return Id(N(item) - 1); }
    wxTreeItemId GetLastVisibleItem() const override { return Id(5); }
    void ScrollToFirstVisible(const wxTreeItemId& item) override { firstVisible = N(item); }
    void EnsureItemVisible(const wxTreeItemId& item) override { ensured.push_back(N(item)); }
    bool RefusesDrop(const wxTreeItemId&, int) override { return refuse; }
    void SetInsertMarkAfter(const wxTreeItemId& item) override { insertAfter = N(item); }
    void RemoveInsertMark() override { insertAfter = 0; }
    int GetItemPosition(const wxTreeItemId& item) const override { return N(item) * 10; }
    void SetDropPosition(int position) override { dropPosition = position; }
};

struct Small : ::testing::Test {
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "small", wxPoint(20, 20), wxSize(400, 300));
        panel = new wxPanel(frame);
    }
    void TearDown() override
    {
        frame->Destroy();
        PumpEvents(20);
    }
    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
};

} // namespace

TEST_F(Small, ContentListFillsAndAnswersDragsOverTheTree)
{
    auto* list = new CContentListBox(panel, 3000);
    auto* edit = new wxTextCtrl(panel, 3001, "old");
    FakeTree tree;
    list->SetTree(&tree);
    const std::vector<SlideReference> refs = {{'t', 0, "Title", "Amazing Grace"}, {'v', 1, "Verse 1", "Amazing grace, how sweet"}};
    EXPECT_EQ(list->FillEntries(refs, edit, 'v', 1, false), 1);
    EXPECT_EQ(edit->GetValue(), "Verse 1");
    EXPECT_FALSE(edit->IsModified());
    EXPECT_EQ(list->FillEntries(refs, edit, 'e', 0, true), 3);
    EXPECT_EQ(edit->GetValue(), "Verse 1");   // past the end the edit keeps its text

    // Outside the tree (its rectangle less 1 and 3 pixels): no drop, no mark.
    tree.insertAfter = 9;
    EXPECT_EQ(list->Dragging(wxPoint(500, 150)), DRAG_NODROP);
    EXPECT_EQ(tree.insertAfter, 0);
    // On a child of the collapsed first root: no refusal asked, mark after it.
    tree.refuse = true;
    EXPECT_EQ(list->Dragging(wxPoint(550, 125)), DRAG_COPY);
    EXPECT_EQ(tree.insertAfter, 2);
    EXPECT_EQ(tree.dropPosition, 20);
    // On another item the tree's refusal counts.
    EXPECT_EQ(list->Dragging(wxPoint(550, 165)), DRAG_NODROP);
    tree.refuse = false;
    EXPECT_EQ(list->Dragging(wxPoint(550, 165)), DRAG_COPY);
    EXPECT_EQ(tree.dropPosition, 40);
    // On the last visible item (or below every item): after it, position + 1.
    EXPECT_EQ(list->Dragging(wxPoint(550, 185)), DRAG_COPY);
    EXPECT_EQ(tree.insertAfter, 5);
    EXPECT_EQ(tree.dropPosition, 51);
    // Near the top the tree scrolls up to the item before the hit one.
    tree.screen = wxRect(500, 100, 200, 100);
    list->Dragging(wxPoint(550, 100 + 5 + 20 * 0));   // item 1 is the first root: no scroll
    EXPECT_EQ(tree.firstVisible, 0);

    int dropped = 0;
    panel->Bind(EVT_CONTENT_DROPPED, [&](wxCommandEvent& e) {
        EXPECT_EQ(e.GetInt(), 1);
        ++dropped;
    });
    list->Dropped(1, wxPoint(550, 150));
    list->Dropped(-1, wxPoint(550, 150));
    list->Dropped(1, wxPoint(10, 10));
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(tree.insertAfter, 0);
}

TEST_F(Small, ContentListTips)
{
    auto* list = new CContentListBox(panel, 3010);
    FakeTree tree;
    list->SetTree(&tree);
    list->FillEntries({{'v', 1, "Verse 1", "full text"}}, nullptr, 'v', 1, false);
    EXPECT_EQ(list->GetEntryTip(0), "Verse 1");
    CContentListBox::SetShowFullTextTips(true);
    EXPECT_EQ(list->GetEntryTip(0), "full text");
    CContentListBox::SetShowFullTextTips(false);
    tree.song = false;
    EXPECT_EQ(list->GetEntryTip(0), "");
}

TEST_F(Small, ColourCellsBlinkingAndStatics)
{
    auto* list = new CColorListCtrl(panel, 3020, wxPoint(0, 0), wxSize(200, 100));
    list->AppendColumn("name");
    list->AppendColumn("colour");
    EXPECT_EQ(list->InsertColorItem(0, "red", *wxRED), 0);
    EXPECT_EQ(list->InsertColorItem(0, "blue", *wxBLUE), 0);
    EXPECT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(0), "blue");
    EXPECT_EQ(list->GetRowColour(1), *wxRED);

    auto* bar = new wxAuiToolBar(panel, wxID_ANY, wxPoint(0, 120));
    bar->AddTool(4000, "link", wxBitmap(16, 16));
    bar->Realize();
    CBlinkingButton blink(bar, 4000);
    blink.ToggleBlinkPhase();
    EXPECT_TRUE(bar->GetToolSticky(4000));
    blink.ToggleBlinkPhase();
    EXPECT_FALSE(bar->GetToolSticky(4000));
    blink.ToggleBlinkPhase();
    blink.StopBlinking();
    EXPECT_FALSE(blink.GetBlinkPhase());

    auto* label = new CColorStatic(panel, 3021, "Now Playing", wxPoint(0, 200), wxSize(300, -1));
    label->SizeToText();
    EXPECT_EQ(label->GetSize().x, label->GetTextExtent("Now Playing").x);
    label->SetTextColor(*wxRED);
    EXPECT_EQ(label->GetForegroundColour(), *wxRED);

    auto* picture = new CColorButton(panel, 3022);
    EXPECT_EQ(picture->PictureId(), 617u);
    picture->SetState(false);
    EXPECT_EQ(picture->PictureId(), 618u);
    picture->SetButtonEnabled(false);
    EXPECT_EQ(picture->PictureId(), 287u);
}

// The picture button clicks once for a press and release on it, shows itself pushed
// while pressed, and does not click when the release is elsewhere.
TEST_F(Small, PictureButtonClicksOnlyForAPressAndReleaseOnIt)
{
    auto* picture = new CColorButton(panel, 3023, wxPoint(20, 20), wxSize(30, 30));
    int clicks = 0;
    panel->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; }, 3023);
    frame->Show();
    PumpUntil([&] { return picture->IsShownOnScreen(); });
    const wxPoint on = picture->GetScreenRect().GetPosition() + wxPoint(15, 15);

    wxUIActionSimulator sim;
    sim.MouseMove(on);
    sim.MouseDown();
    EXPECT_TRUE(PumpUntil([&] { return picture->IsPressed(); }));
    sim.MouseUp();
    EXPECT_TRUE(PumpUntil([&] { return clicks == 1; }));
    EXPECT_FALSE(picture->IsPressed());

    sim.MouseDown();
    EXPECT_TRUE(PumpUntil([&] { return picture->IsPressed(); }));
    sim.MouseMove(on + wxPoint(150, 100));
    sim.MouseUp();
    EXPECT_TRUE(PumpUntil([&] { return !picture->IsPressed(); }));
    EXPECT_EQ(clicks, 1);

    // Pressed elsewhere and released on it: no click either. The release that follows
    // on the panel tells when the mouse has been handled.
    int panelReleases = 0;
    panel->Bind(wxEVT_LEFT_UP, [&](wxMouseEvent& e) { ++panelReleases; e.Skip(); });
    sim.MouseDown();
    sim.MouseMove(on);
    sim.MouseUp();
    sim.MouseMove(on + wxPoint(150, 100));
    sim.MouseClick();
    EXPECT_TRUE(PumpUntil([&] { return panelReleases >= 2; }));
    EXPECT_EQ(clicks, 1);
}

TEST_F(Small, HiddenScrollBarsGrowTheListByTheirSizes)
{
    auto* list = new CListCtrlHiddenSB(panel, 3030, wxPoint(0, 0), wxSize(150, 80));
    list->AppendColumn("c", wxLIST_FORMAT_LEFT, 400);
    for (int i = 0; i < 30; ++i)
        list->InsertItem(i, wxString::Format("row %d", i));
    frame->Show();
    PumpUntil([&] { return list->IsShownOnScreen(); });
    const wxSize client = list->GetClientSize();
    list->HideScrollBars(2, 3);
    list->HideScrollBars(1);
    const wxSize size = list->GetSize();
    EXPECT_EQ(size.x, client.x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list));
    EXPECT_EQ(size.y, client.y + wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, list));
    // Thirty rows and a 400-pixel column overflow the list, yet no bar shows.
    PumpEvents(50);
    EXPECT_FALSE(list->IsScrollbarShown(wxVERTICAL));
    EXPECT_FALSE(list->IsScrollbarShown(wxHORIZONTAL));
}

TEST_F(Small, MessageWindowAndImageLists)
{
    auto* message = new CMessageWnd(panel, 3040, "Bible not found", wxPoint(0, 0), wxSize(300, 40));
    EXPECT_EQ(message->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(message->GetLabel(), "Bible not found");

    const unsigned ids[] = {1, 2, 3};
    SetCommandIconProvider([](unsigned id, int size) {
        return id == 2 ? wxBitmap() : wxBitmap(size, size);
    });
    CCVImageList images;
    EXPECT_TRUE(images.CreateFromIcons(16, ids, 3));
    EXPECT_EQ(images.GetImageCount(), 3);
    SetCommandIconProvider(nullptr);
}
