// Context menus of the list, list box and tree controls, and the key filter of the
// script view's title edit.
#include "base/gui/ContextMenuControls.h"
#include "base/gui/ScriptViewEdit.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <vector>

namespace {

// One entry for each menu that would have popped up: the window that would get its commands, and
// the first label, which tells which of the two menus it was.
struct Shown {
    wxWindow* owner;
    wxString firstLabel;
};
std::vector<Shown> g_shown;

// The controls with the pop-up replaced by a record of what would have been shown.
template <typename Base>
class Recording : public Base {
public:
    using Base::Base;

protected:
    // A real pop-up would wait for a user. The menu is only borrowed here, so its label is copied
    // and no pointer to it is kept; it needs at least one item.
    void TrackMenu(wxWindow* owner, wxMenu& menu, const wxPoint&) override
    {
        g_shown.push_back({owner, menu.FindItemByPosition(0)->GetItemLabelText()});
    }
};

// Knows just two ids and returns null for any other, which lets a test ask for a menu that cannot
// be built. The caller owns the menu it gets.
std::unique_ptr<wxMenu> BuildMenu(unsigned id)
{
    if (id != 416 && id != 417)
        return nullptr;
    auto menu = std::make_unique<wxMenu>();
    menu->Append(wxID_HIGHEST + 1, id == 416 ? "Nothing selected" : "Selected");
    return menu;
}

void AskForMenu(wxWindow* control)
{
    // The event carries screen coordinates, so the point five pixels inside the control is taken
    // from its screen position.
    wxContextMenuEvent event(wxEVT_CONTEXT_MENU, control->GetId(), control->GetScreenPosition() + wxPoint(5, 5));
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
    // A list's menu comes once the click that asked for it is done.
    for (int i = 0; i < 5; ++i)
        wxYield();
}

// Puts a visible frame and panel around each test and installs BuildMenu as the provider. The
// controls are created with the panel as parent and are destroyed with the frame, so tests create
// them with new and never delete them.
class ContextMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_shown.clear();
        SetContextMenuProvider(BuildMenu);
        frame = new wxFrame(nullptr, wxID_ANY, "test", wxDefaultPosition, wxSize(500, 400));
        panel = new wxPanel(frame);
        frame->Show();
    }
    void TearDown() override
    {
        // The provider is global and would otherwise stay in place for tests outside this fixture,
        // one of which expects to find none.
        SetContextMenuProvider(nullptr);
        frame->Destroy();
        // Destroy() on a frame puts the deletion off until events are handled, so they get a turn
        // here.
        wxYield();
    }
    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
};

} // namespace

TEST(ContextMenuIds, FirstIdMinusOneMeansNoMenu)
{
    // The flag takes the first id when true and the second when false, but -1 as the first id
    // rules out a menu in both cases, even with a valid second id.
    EXPECT_EQ(ChooseContextMenuId(-1, 417, true), -1);
    EXPECT_EQ(ChooseContextMenuId(-1, 417, false), -1);
    EXPECT_EQ(ChooseContextMenuId(416, 417, true), 416);
    EXPECT_EQ(ChooseContextMenuId(416, 417, false), 417);
    EXPECT_EQ(LoadContextMenu(416), nullptr);   // no provider installed
}

TEST_F(ContextMenus, ListControlMenuFollowsTheSelection)
{
    auto* list = new Recording<CContextMenuListCtrl>(panel, wxID_ANY, 416, 417);
    list->AppendColumn("Cue");
    list->InsertItem(0, "one");
    list->InsertItem(1, "two");
    AskForMenu(list);
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    AskForMenu(list);
    ASSERT_EQ(g_shown.size(), 2u);
    EXPECT_EQ(g_shown[0].firstLabel, "Nothing selected");
    EXPECT_EQ(g_shown[1].firstLabel, "Selected");
    EXPECT_EQ(g_shown[1].owner, panel);   // commands go to the parent

    // Row 1 is still selected, so 417 would be chosen if the -1 did not switch the menu off.
    // Neither this request nor the next may add to the two recorded menus.
    list->SetContextMenus(-1, 417);
    AskForMenu(list);
    list->SetContextMenus(416, 999);      // an id no menu is built for
    AskForMenu(list);
    EXPECT_EQ(g_shown.size(), 2u);
}

// The first right click on a list that has no current row asks for the menu twice
// (before and after the row under the pointer is selected): one menu shows, the row's.
TEST_F(ContextMenus, ARightClickOnAListWithoutACurrentRowShowsOneMenu)
{
    auto* list = new Recording<CContextMenuListCtrl>(panel, wxID_ANY, 416, 417, wxPoint(0, 0), wxSize(300, 200));
    list->AppendColumn("Cue", wxLIST_FORMAT_LEFT, 200);
    list->InsertItem(0, "one");
    list->InsertItem(1, "two");
    frame->Raise();
    // The row's rectangle and the pointer position are of use only once the list is really on the
    // screen.
    for (int i = 0; i < 20 && !list->IsShownOnScreen(); ++i)
        wxYield();
    wxRect rect;
    ASSERT_TRUE(list->GetItemRect(1, rect));
    wxUIActionSimulator sim;
    // Aims at the second row, 20 pixels from its left edge and half its height down, turned into
    // the screen coordinates that the simulator works with.
    sim.MouseMove(list->ClientToScreen(wxPoint(rect.x + 20, rect.y + rect.height / 2)));
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    for (int i = 0; i < 200 && g_shown.empty(); ++i) {
        wxYield();
        wxMilliSleep(5);
    }
    // The loop above stops at the first menu. These extra rounds give a second one the chance to
    // arrive, or the count of one would prove little.
    for (int i = 0; i < 20; ++i)
        wxYield();
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].firstLabel, "Selected");
    EXPECT_EQ(list->GetItemState(1, wxLIST_STATE_SELECTED), wxLIST_STATE_SELECTED);
}

TEST_F(ContextMenus, ListBoxMenuFollowsTheSelection)
{
    auto* box = new Recording<CContextMenuListBox>(panel, wxID_ANY, 416, 417);
    box->Append("one");
    box->Append("two");
    AskForMenu(box);
    box->SetSelection(0);
    AskForMenu(box);
    ASSERT_EQ(g_shown.size(), 2u);
    EXPECT_EQ(g_shown[0].firstLabel, "Nothing selected");
    EXPECT_EQ(g_shown[1].firstLabel, "Selected");

    // A list box with multiple selection has to be asked for its selections in another way than a
    // single one, so the choice of id is checked for it separately.
    auto* multi = new Recording<CContextMenuListBox>(panel, wxID_ANY, 416, 417, wxDefaultPosition,
                                                     wxDefaultSize, wxLB_MULTIPLE);
    multi->Append("one");
    EXPECT_EQ(multi->GetContextMenuId(), 416);
    multi->SetSelection(0);
    EXPECT_EQ(multi->GetContextMenuId(), 417);
}

TEST_F(ContextMenus, ListBoxTakesTheFocusWhenScrolled)
{
    auto* other = new wxListBox(panel, wxID_ANY, wxPoint(250, 0));
    auto* box = new CContextMenuListBox(panel, wxID_ANY, 416, 417, wxPoint(0, 0), wxSize(200, 60));
    for (int i = 0; i < 30; ++i)
        box->Append(wxString::Format("row %d", i));
    // The focus starts elsewhere, so that the box has to gain it through the scroll event.
    other->SetFocus();
    wxScrollWinEvent scroll(wxEVT_SCROLLWIN_LINEDOWN, 0, wxVERTICAL);
    scroll.SetEventObject(box);
    bool focused = false;
    box->Bind(wxEVT_SET_FOCUS, [&](wxFocusEvent& e) {
        focused = true;
        // Skipped so that the box still does its own focus handling after the flag is set.
        e.Skip();
    });
    box->GetEventHandler()->ProcessEvent(scroll);
    for (int i = 0; i < 20 && !focused; ++i)
        wxYield();
    // Either sign will do: the focus event seen by the handler, or the box found as the current
    // focus window.
    EXPECT_TRUE(focused || wxWindow::FindFocus() == box);
}

TEST_F(ContextMenus, TreeRightClickSelectsTheItemThenShowsItsMenu)
{
    auto* tree = new Recording<CContextMenuTreeCtrl>(panel, wxID_ANY, 416, 417, wxDefaultPosition,
                                                     wxSize(300, 300));
    const wxTreeItemId root = tree->AddRoot("root");
    tree->AppendItem(root, "first");
    const wxTreeItemId second = tree->AppendItem(root, "second");
    tree->Expand(root);
    tree->ClearFocusedItem();
    EXPECT_EQ(tree->GetContextMenuId(), 417);   // no caret item

    wxTreeEvent click(wxEVT_TREE_ITEM_RIGHT_CLICK, tree, second);
    bool handledByParent = false;
    // Tree events climb to the parent unless they are handled, so this flag would turn true if the
    // tree let the click pass.
    panel->Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, [&](wxTreeEvent&) { handledByParent = true; });
    tree->GetEventHandler()->ProcessEvent(click);
    EXPECT_FALSE(handledByParent);          // the click counts as handled
    EXPECT_EQ(tree->GetSelection(), second);
    EXPECT_TRUE(g_shown.empty());           // the menu follows as a message of its own
    for (int i = 0; i < 20 && g_shown.empty(); ++i)
        wxYield();
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].firstLabel, "Nothing selected");   // the first id: an item has the caret
    EXPECT_EQ(g_shown[0].owner, panel);
}

TEST(ScriptViewEditKeys, EnterAndRowKeysGoToTheView)
{
    struct Case {
        int key;
        bool shift, multiLine;
        ScriptViewEditKey expected;
    };
    const ScriptViewEditKey post = ScriptViewEditKey::PostToParent, handle = ScriptViewEditKey::Handle;
    // Enter without Shift goes to the view in both kinds of edit, and with Shift it stays. The row
    // and page keys go to the view only from a single-line edit, there even with Shift, because in
    // several lines they move the caret. Other keys stay with the edit.
    const Case cases[] = {
        {WXK_RETURN, false, false, post},  {WXK_RETURN, false, true, post},
        {WXK_NUMPAD_ENTER, false, true, post}, {WXK_RETURN, true, true, handle},
        {WXK_RETURN, true, false, handle}, {WXK_DOWN, false, false, post},
        {WXK_UP, true, false, post},       {WXK_PAGEDOWN, false, false, post},
        {WXK_PAGEUP, false, false, post},  {WXK_DOWN, false, true, handle},
        {WXK_PAGEUP, false, true, handle}, {'A', false, false, handle},
        {WXK_LEFT, false, false, handle},  {WXK_ESCAPE, false, false, handle},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilterScriptViewEditKey(c.key, c.shift, c.multiLine), c.expected)
            << c.key << " shift " << c.shift << " multi " << c.multiLine;
}

TEST_F(ContextMenus, TitleEditPostsEnterToTheView)
{
    auto* edit = new CScriptViewEdit(panel, wxID_ANY, "Title");
    std::vector<int> viewKeys;
    // Key-down events do not climb to the parent by themselves, so whatever arrives here was
    // passed on by the edit.
    panel->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& e) { viewKeys.push_back(e.GetKeyCode()); });
    bool editSawKey = false;
    auto press = [&](int key) {
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = key;
        down.SetEventObject(edit);
        // ProcessEvent returns false when no handler kept the key. The flag is overwritten on each
        // press, so in the end it speaks for 'x' alone.
        editSawKey = !edit->GetEventHandler()->ProcessEvent(down);
    };
    press(WXK_RETURN);
    press(WXK_DOWN);
    press('x');
    EXPECT_TRUE(viewKeys.empty());   // posted, not sent
    for (int i = 0; i < 20 && viewKeys.size() < 2; ++i)
        wxYield();
    // The keys must arrive in the order they were pressed, and 'x' must not be among them.
    EXPECT_EQ(viewKeys, (std::vector<int>{WXK_RETURN, WXK_DOWN}));
    EXPECT_TRUE(editSawKey);   // 'x' went on to the edit's own handling
}
