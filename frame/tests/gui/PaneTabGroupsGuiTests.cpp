// The main window's tab groups and pane captions: the decks of the left column share one
// place as tabs, a tab clicked on the caption comes to the front, the groups come back
// with the layout, and the caption's menu button and right click open the pane's menu.
#include "base/CommandIds.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainFrame.h"
#include "frame/tests/gui/MainFrameFixture.h"

#include <gtest/gtest.h>
#include <wx/panel.h>

#include <map>

namespace {

constexpr int kDeckIds[] = {273, 5005, 5013, 5014, 5015, 5016, 5018};

// Stand-ins for the deck classes; each counts the context menus asked of it.
struct CountingPanes {
    CountingPanes()
    {
        for (int id : kDeckIds)
            RegisterPaneClass(id, id, [this](wxWindow* parent, int id) {
                auto* pane = new wxPanel(parent, id);
                pane->Bind(wxEVT_CONTEXT_MENU, [this, id](wxContextMenuEvent& event) {
                    ++menus[id];
                    lastPoint = event.GetPosition();
                });
                return pane;
            });
    }
    ~CountingPanes()
    {
        for (int id : kDeckIds)
            UnregisterPaneClass(id, id);
    }
    std::map<int, int> menus;
    wxPoint lastPoint;
};

class PaneTabGroupsTest : public MainFrameFixture {
protected:
    CMainFrame* StartShown()
    {
        CMainFrame* frame = Start();
        frame->Show();
        frame->GetDockingPaneManager().Update();
        wxTheApp->Yield(true);
        return frame;
    }
    static std::vector<int> Tabs(CMainFrame* frame, int pane)
    {
        const CPaneTabGroups::Group* group = frame->GetTabGroups().Find(pane);
        return group ? group->panes : std::vector<int>();
    }
    static bool Shown(CMainFrame* frame, int pane)
    {
        const wxAuiPaneInfo* info = frame->FindDockingPane(pane);
        return info && info->IsShown();
    }
    // A mouse event on the main window where the docking manager hears it.
    static void Mouse(CMainFrame* frame, wxEventType type, const wxPoint& at)
    {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
    }
    // The middle of tab `index` of `count` on the shown pane's caption.
    static wxPoint TabPoint(CMainFrame* frame, int shownPane, int index, int count)
    {
        CFrameDockManager& manager = frame->GetDockingPaneManager();
        const wxAuiPaneInfo& pane = *frame->FindDockingPane(shownPane);
        const wxRect caption = manager.GetCaptionRect(pane);
        auto* art = dynamic_cast<CFrameDockArt*>(manager.GetArtProvider());
        const wxRect tabs = art->GetTabsRect(caption, pane, art->GetLook(pane));
        int left = 0;
        int width = 0;
        CaptionTabSpan(index, tabs.x, tabs.width, count, left, width);
        return wxPoint(left + width / 2, caption.y + caption.height / 2);
    }
    static void Idle(CMainFrame* frame)
    {
        wxIdleEvent idle;
        frame->ProcessWindowEvent(idle);
    }
};

TEST_F(PaneTabGroupsTest, StandardArrangementGathersTheDecksAsTabsOfTheElementsPaneWithTheFilesPaneOpen)
{
    CountingPanes panes;
    CMainFrame* frame = StartShown();
    EXPECT_EQ(Tabs(frame, 273), (std::vector<int>{273, 5013, 5014, 5005, 5015}));
    EXPECT_EQ(frame->GetTabGroups().SelectedOf(273), 273);
    // One of them takes the column's place; the others are open behind their tabs.
    for (int id : {273, 5013, 5014, 5005, 5015}) {
        EXPECT_TRUE(frame->IsPaneOpen(id)) << id;
        EXPECT_EQ(Shown(frame, id), id == 273) << id;
    }
    EXPECT_FALSE(frame->IsPaneOpen(5016));
    EXPECT_FALSE(frame->IsPaneOpen(5018));

    // The Web deck closed out of the group comes back as its tab, in front.
    frame->ShowPaneIfClosed(5018);
    EXPECT_EQ(Tabs(frame, 273).back(), 5018);
    EXPECT_TRUE(Shown(frame, 5018));
    EXPECT_FALSE(Shown(frame, 273));
    // A tab behind another is open already; asked for by the View menu ("Bible Deck") it
    // comes to the front of its group.
    frame->ShowPaneIfClosed(5014);
    EXPECT_FALSE(Shown(frame, 5014));
    wxCommandEvent view(wxEVT_MENU, MapCommandId(40101));
    view.SetEventObject(frame);
    frame->ProcessWindowEvent(view);
    EXPECT_TRUE(Shown(frame, 5014));
    EXPECT_FALSE(Shown(frame, 5018));
    EXPECT_TRUE(frame->IsPaneOpen(5018));

    // Closing the tab in front shows the next one in the same place.
    const wxAuiPaneInfo before = *frame->FindDockingPane(5014);
    frame->ClosePane(5014);
    EXPECT_FALSE(frame->IsPaneOpen(5014));
    const wxAuiPaneInfo* next = frame->FindDockingPane(5005);
    EXPECT_TRUE(next->IsShown());
    EXPECT_EQ(next->dock_direction, before.dock_direction);
    EXPECT_EQ(next->dock_pos, before.dock_pos);
    Close(frame);
}

TEST_F(PaneTabGroupsTest, ClickingATabBringsItsPaneToTheFrontAndTheMenuButtonAsksThePaneForItsMenu)
{
    CountingPanes panes;
    CMainFrame* frame = StartShown();
    ASSERT_TRUE(Shown(frame, 273));
    const wxRect caption = frame->GetDockingPaneManager().GetCaptionRect(*frame->FindDockingPane(273));
    ASSERT_FALSE(caption.IsEmpty());

    // The Songs tab, second of five.
    Mouse(frame, wxEVT_LEFT_DOWN, TabPoint(frame, 273, 1, 5));
    EXPECT_EQ(frame->GetTabGroups().SelectedOf(273), 5013);
    EXPECT_TRUE(Shown(frame, 5013));
    EXPECT_FALSE(Shown(frame, 273));
    // The pane shown took the group's place and size.
    EXPECT_EQ(frame->GetDockingPaneManager().GetCaptionRect(*frame->FindDockingPane(5013)), caption);

    // The menu button at the caption's right end, before the close button: the pane in
    // front is asked for its menu.
    ASSERT_TRUE(frame->HasMenuButton(5013));
    auto* art = dynamic_cast<CFrameDockArt*>(frame->GetDockingPaneManager().GetArtProvider());
    const wxAuiPaneInfo& songs = *frame->FindDockingPane(5013);
    const wxRect button = art->GetMenuButtonRect(caption, songs, art->GetLook(songs));
    ASSERT_FALSE(button.IsEmpty());
    EXPECT_EQ(button.GetRight() + 1, caption.GetRight() + 1 - art->GetPaneButtonsWidth(songs));
    EXPECT_GT(art->GetPaneButtonsWidth(songs), 0);   // the close button
    Mouse(frame, wxEVT_LEFT_DOWN, wxPoint(button.x + button.width / 2, caption.y + caption.height / 2));
    EXPECT_TRUE(panes.menus.empty());   // once the click is done with
    wxTheApp->Yield(true);
    EXPECT_EQ(panes.menus[5013], 1);
    EXPECT_EQ(frame->GetTabGroups().SelectedOf(273), 5013);   // no tab changed
    EXPECT_EQ(panes.lastPoint.y, frame->ClientToScreen(caption.GetBottomLeft()).y);

    // A right click on a tab asks that tab's pane, without bringing it forward.
    Mouse(frame, wxEVT_RIGHT_UP, TabPoint(frame, 5013, 2, 5));
    wxTheApp->Yield(true);
    EXPECT_EQ(panes.menus[5014], 1);
    EXPECT_EQ(frame->GetTabGroups().SelectedOf(273), 5013);
    // Outside any caption a right click asks no pane.
    Mouse(frame, wxEVT_RIGHT_UP, wxPoint(caption.x + caption.width / 2, caption.GetBottom() + 40));
    wxTheApp->Yield(true);
    EXPECT_EQ(panes.menus.size(), 2u);
    Close(frame);
}

TEST_F(PaneTabGroupsTest, GroupsComeBackWithTheLayoutAndAnOldLayoutStillLoads)
{
    CountingPanes panes;
    CMainFrame* first = StartShown();
    first->SelectPaneTab(5014);
    first->AttachPaneTo(5016, 5013);   // a tab behind the shown one is a target too
    first->SelectPaneTab(5014);
    const std::vector<int> tabs = Tabs(first, 273);
    Close(first);

    CMainFrame* second = StartShown();
    EXPECT_EQ(Tabs(second, 273), tabs);
    EXPECT_EQ(second->GetTabGroups().SelectedOf(273), 5014);
    EXPECT_TRUE(Shown(second, 5014));
    EXPECT_TRUE(second->IsPaneOpen(5016));
    EXPECT_FALSE(Shown(second, 5016));
    Close(second);

    // A layout saved before panes had tab groups: the entries of the groups are not there.
    wxString layout = registry.GetString("Standard", "Layout", "");
    ASSERT_TRUE(layout.Contains("name=TabGroup;"));
    wxString old;
    for (const wxString& entry : wxSplit(layout, '|', '\0'))
        if (!entry.empty() && !entry.StartsWith("name=TabGroup;"))
            old += entry + "|";
    registry.WriteString("Standard", "Layout", old);
    CMainFrame* third = StartShown();
    EXPECT_TRUE(third->GetTabGroups().Groups().empty());
    EXPECT_TRUE(third->IsPaneOpen(5014));    // as it was saved
    EXPECT_FALSE(third->IsPaneOpen(5013));   // its hidden tabs are closed panes there
    // The Standard arrangement gathers the tabs again.
    third->ApplyArrangement(LayoutStandard, false);
    EXPECT_EQ(Tabs(third, 273).size(), 5u);
    Close(third);
}

TEST_F(PaneTabGroupsTest, APaneDraggedOutOfItsGroupLeavesItAndTheNextTabTakesThePlace)
{
    CountingPanes panes;
    CMainFrame* frame = StartShown();
    frame->SelectPaneTab(5013);
    wxAuiPaneInfo* songs = frame->FindDockingPane(5013);
    const wxAuiPaneInfo place = *songs;
    songs->Float();   // as a caption drag does at its start
    frame->GetDockingPaneManager().Update();
    Idle(frame);
    EXPECT_FALSE(frame->GetTabGroups().IsTab(5013));
    EXPECT_TRUE(songs->IsShown());
    const wxAuiPaneInfo* next = frame->FindDockingPane(5014);
    EXPECT_TRUE(next->IsShown());
    EXPECT_EQ(next->dock_pos, place.dock_pos);
    EXPECT_EQ(Tabs(frame, 273), (std::vector<int>{273, 5014, 5005, 5015}));

    // Shown elsewhere behind the window's back, a tab leaves too; shown in the group's
    // place, it comes to the front.
    wxAuiPaneInfo* files = frame->FindDockingPane(5015);
    files->Show().Right().Row(3);
    frame->FindDockingPane(5005)->Show();
    frame->GetDockingPaneManager().Update();
    Idle(frame);
    EXPECT_FALSE(frame->GetTabGroups().IsTab(5015));
    EXPECT_EQ(frame->GetTabGroups().SelectedOf(273), 5005);
    EXPECT_FALSE(Shown(frame, 5014));
    Close(frame);
}

TEST_F(PaneTabGroupsTest, APaneDroppedOnACaptionBecomesATabOfThatGroup)
{
    CountingPanes panes;
    CMainFrame* frame = StartShown();
    CFrameDockManager& manager = frame->GetDockingPaneManager();
    frame->SelectPaneTab(5013);
    wxAuiPaneInfo* songs = frame->FindDockingPane(5013);
    songs->Float();   // dragged out of the group
    manager.Update();
    Idle(frame);
    ASSERT_FALSE(frame->GetTabGroups().IsTab(5013));
    const int front = frame->GetTabGroups().SelectedOf(273);
    ASSERT_EQ(front, 5014);
    const wxRect caption = manager.GetCaptionRect(*frame->FindDockingPane(front));
    ASSERT_FALSE(caption.IsEmpty());
    const wxPoint onCaption(caption.x + caption.width / 3, caption.y + caption.height / 2);

    // Held over the caption it only shows where it would go; off the captions it docks
    // as the docking manager places it.
    const wxAuiPaneInfo* over = manager.DropOnCaption(*songs, onCaption, false);
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->name, frame->FindDockingPane(front)->name);
    EXPECT_EQ(manager.DropOnCaption(*songs, wxPoint(caption.x + caption.width / 2, caption.GetBottom() + 40), true),
              nullptr);
    EXPECT_EQ(manager.DropOnCaption(*frame->FindDockingPane(front), onCaption, true), nullptr) << "its own caption";
    wxTheApp->Yield(true);
    EXPECT_FALSE(frame->GetTabGroups().IsTab(5013));
    EXPECT_TRUE(songs->IsFloating());

    // Dropped: the last tab of the group, in front, docked in the group's place.
    manager.DropOnCaption(*songs, onCaption, true);
    wxTheApp->Yield(true);
    EXPECT_EQ(Tabs(frame, 273), (std::vector<int>{273, 5014, 5005, 5015, 5013}));
    EXPECT_EQ(frame->GetTabGroups().SelectedOf(273), 5013);
    songs = frame->FindDockingPane(5013);
    EXPECT_TRUE(songs->IsDocked());
    EXPECT_TRUE(songs->IsShown());
    EXPECT_FALSE(Shown(frame, front));
    manager.Update();
    EXPECT_EQ(manager.GetCaptionRect(*songs), caption);
    Close(frame);
}

TEST_F(PaneTabGroupsTest, AFloatingPaneKeepsOurCaptionWithItsMenuButton)
{
    CountingPanes panes;
    CMainFrame* frame = StartShown();
    CFrameDockManager& manager = frame->GetDockingPaneManager();
    frame->SelectPaneTab(5013);
    wxAuiPaneInfo* songs = frame->FindDockingPane(5013);
    songs->Float().FloatingPosition(frame->GetPosition() + wxPoint(200, 150)).FloatingSize(wxSize(320, 260));
    manager.Update();
    Idle(frame);
    wxTheApp->Yield(true);
    auto* floating = dynamic_cast<CFloatingPaneFrame*>(frame->FindDockingPane(5013)->frame);
    ASSERT_NE(floating, nullptr);
    const wxAuiPaneInfo& inner = floating->GetAuiManager().GetPane(frame->FindDockingPane(5013)->name);
    ASSERT_TRUE(inner.IsOk());
    EXPECT_TRUE(inner.HasCaption());
    // The inner manager's own buttons would close the pane inside its frame only.
    EXPECT_FALSE(inner.HasCloseButton());
    // The pane's window sits below the caption.
    const wxRect caption = floating->GetCaptionRect();
    ASSERT_FALSE(caption.IsEmpty());
    EXPECT_GE(frame->GetPane(5013)->GetPosition().y, caption.GetBottom());

    auto* art = floating->Art();
    ASSERT_NE(art, nullptr);
    const wxAuiPaneInfo& outer = *frame->FindDockingPane(5013);
    const wxRect button = art->GetMenuButtonRect(caption, inner, art->GetLook(inner));
    ASSERT_FALSE(button.IsEmpty());
    // Without the inner pane's buttons the menu button ends the caption.
    EXPECT_EQ(button.GetRight(), caption.GetRight());
    const auto mouse = [floating](wxEventType type, const wxPoint& at) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetEventObject(floating);
        floating->GetEventHandler()->ProcessEvent(event);
    };
    mouse(wxEVT_LEFT_DOWN, wxPoint(button.x + button.width / 2, caption.y + caption.height / 2));
    wxTheApp->Yield(true);
    EXPECT_EQ(panes.menus[5013], 1);
    EXPECT_EQ(panes.lastPoint, floating->ClientToScreen(button.GetBottomLeft()));
    // A right click on the title asks too; one below the caption does not.
    mouse(wxEVT_RIGHT_UP, wxPoint(caption.x + 10, caption.y + caption.height / 2));
    wxTheApp->Yield(true);
    EXPECT_EQ(panes.menus[5013], 2);
    mouse(wxEVT_RIGHT_UP, wxPoint(caption.x + 10, caption.GetBottom() + 30));
    wxTheApp->Yield(true);
    EXPECT_EQ(panes.menus[5013], 2);

    // A deck's new title reaches the caption we draw and the window manager's.
    frame->SetPaneTitle(5013, "Songs: Sunday");
    EXPECT_EQ(floating->GetAuiManager().GetPane(outer.name).caption, "Songs: Sunday");
    EXPECT_EQ(floating->GetTitle(), "Songs: Sunday");
    Close(frame);
}

// The docking rule: a dragged pane docks only right above or below a pane docked at a
// side (in its column; for a pane at the top or the bottom, as a row of its own next to
// it); the window's edges, a new column beside a pane and the script view refuse it.
TEST(FrameDockRule, APaneDocksOnlyAboveOrBelowADockedPane)
{
    const auto at = [](int direction, int layer, int row) {
        wxAuiPaneInfo pane;
        pane.Dock().Direction(direction).Layer(layer).Row(row);
        return pane;
    };
    const wxAuiPaneInfo left = at(wxAUI_DOCK_LEFT, 0, 1);
    const wxAuiPaneInfo right = at(wxAUI_DOCK_RIGHT, 0, 0);
    const wxAuiPaneInfo bottom = at(wxAUI_DOCK_BOTTOM, 0, 0);
    const wxAuiPaneInfo top = at(wxAUI_DOCK_TOP, 0, 0);
    const wxAuiPaneInfo centre = at(wxAUI_DOCK_CENTER, 0, 0);
    const wxRect leftArea(0, 40, 200, 300), rightArea(800, 40, 200, 300), bottomArea(0, 500, 1000, 100),
        topArea(0, 0, 1000, 80);
    struct Case {
        const char* what;
        const wxAuiPaneInfo& under;
        const wxRect& area;
        wxAuiPaneInfo newPos;
        wxPoint point;
        bool allowed;
    } cases[] = {
        {"above in a column", left, leftArea, at(wxAUI_DOCK_LEFT, 0, 1), {100, 60}, true},
        {"below in a column", left, leftArea, at(wxAUI_DOCK_LEFT, 0, 1), {100, 320}, true},
        {"a new column at the pane's outer edge", left, leftArea, at(wxAUI_DOCK_LEFT, 0, 1), {4, 100}, false},
        {"the window's edge", left, leftArea, at(wxAUI_DOCK_LEFT, 1, 0), {2, 100}, false},
        {"another column of the side", left, leftArea, at(wxAUI_DOCK_LEFT, 0, 2), {100, 100}, false},
        {"in the right column", right, rightArea, at(wxAUI_DOCK_RIGHT, 0, 0), {900, 100}, true},
        {"a new column right of it", right, rightArea, at(wxAUI_DOCK_RIGHT, 0, 0), {995, 100}, false},
        {"a row below a bottom pane", bottom, bottomArea, at(wxAUI_DOCK_BOTTOM, 0, 0), {500, 595}, true},
        {"beside a bottom pane", bottom, bottomArea, at(wxAUI_DOCK_BOTTOM, 0, 0), {500, 550}, false},
        {"a row above a top pane", top, topArea, at(wxAUI_DOCK_TOP, 0, 0), {500, 4}, true},
        {"beside a top pane", top, topArea, at(wxAUI_DOCK_TOP, 0, 0), {500, 40}, false},
        {"the script view", centre, leftArea, at(wxAUI_DOCK_CENTER, 0, 0), {100, 100}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFrameDockManager::MayDockAt(c.newPos, c.under, c.area, c.point), c.allowed) << c.what;
}

// In the main window: over the docked Elements pane a pane may dock in its column; over
// the script view it may not, and floating stays open.
TEST_F(PaneTabGroupsTest, ADraggedPaneDocksInAColumnButNotOverTheScriptView)
{
    CountingPanes panes;
    CMainFrame* frame = StartShown();
    CFrameDockManager& manager = frame->GetDockingPaneManager();
    wxAuiPaneInfo* songs = frame->FindDockingPane(5013);
    songs->Float();
    manager.Update();
    Idle(frame);
    const wxAuiPaneInfo& elements = *frame->FindDockingPane(frame->GetTabGroups().SelectedOf(273));
    ASSERT_TRUE(elements.IsDocked());
    const wxPoint inColumn = elements.rect.GetPosition() + wxPoint(elements.rect.width / 2, elements.rect.height - 10);
    wxAuiPaneInfo newPos = *songs;
    newPos.Dock().Direction(elements.dock_direction).Layer(elements.dock_layer).Row(elements.dock_row);
    EXPECT_TRUE(manager.MayDockAt(*songs, newPos, inColumn));
    const wxRect view = frame->GetClientRect();
    wxPoint middle = view.GetPosition() + wxPoint(view.width / 2, view.height / 2);
    ASSERT_FALSE(elements.rect.Contains(middle));
    newPos.Direction(wxAUI_DOCK_LEFT).Layer(0).Row(5);
    EXPECT_FALSE(manager.MayDockAt(*songs, newPos, middle));
    newPos.Float();
    EXPECT_TRUE(manager.MayDockAt(*songs, newPos, middle));
    Close(frame);
}

} // namespace
