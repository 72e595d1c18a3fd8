#include "base/CommandIds.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainFrame.h"
#include "frame/tests/gui/MainFrameFixture.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/aui/auibar.h>
#include <wx/panel.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <functional>

namespace {

// Stand-ins for the deck classes, registered under their pane ids.
struct PaneClasses {
    PaneClasses()
    {
        const PaneFactory make = [](wxWindow* parent, int id) { return new wxPanel(parent, id); };
        for (int id : {273, 5005, 5013, 5015, 5016, 5018})
            RegisterPaneClass(id, id, make);
        for (int k = 0; k <= 8; ++k)
            RegisterPaneClass(5014 + 10 * k, 5014 + 10 * k, make);
    }
    ~PaneClasses()
    {
        for (int id : {273, 5005, 5013, 5015, 5016, 5018})
            UnregisterPaneClass(id, id);
        for (int k = 0; k <= 8; ++k)
            UnregisterPaneClass(5014 + 10 * k, 5014 + 10 * k);
    }
};

using MainFrameTest = MainFrameFixture;

TEST_F(MainFrameTest, FirstStartGivesTheStandardArrangementAndAStatusBar)
{
    PaneClasses classes;
    CMainFrame* frame = Start();
    EXPECT_EQ(frame->GetActiveLayout(), LayoutStandard);
    EXPECT_EQ(frame->GetCurrentLayout(), LayoutStandard);
    ASSERT_NE(frame->GetStatusBar(), nullptr);
    EXPECT_TRUE(frame->GetStatusBar()->IsShown());
    EXPECT_EQ(frame->GetStatusBar()->GetFieldsCount(), 5);
    EXPECT_EQ(frame->FindStatusPane(1001), 4);
    EXPECT_EQ(frame->FindStatusPane(59137), 1);   // CAPS, NUM, SCRL follow the message
    // Standard: the decks are open, the web and cue decks closed.
    EXPECT_TRUE(frame->IsPaneOpen(273));
    EXPECT_TRUE(frame->IsPaneOpen(5013));
    EXPECT_TRUE(frame->IsPaneOpen(5014));
    EXPECT_FALSE(frame->IsPaneOpen(5016));
    EXPECT_FALSE(frame->IsPaneOpen(5018));
    // Both bars are docked panes with their combos.
    EXPECT_TRUE(frame->GetDockingPaneManager().GetPane("Standard").IsShown());
    EXPECT_TRUE(frame->GetDockingPaneManager().GetPane("PanicButtons").IsShown());
    ASSERT_NE(frame->FindPlaybackModeControl(), nullptr);
    EXPECT_EQ(frame->FindPlaybackModeControl()->GetCount(), 6u);
    EXPECT_EQ(frame->FindPlaybackModeControl()->GetString(5), "Slide Show");
    Close(frame);
    EXPECT_EQ(registry.GetInt("Layouts", "Active", -1), 1);
    EXPECT_EQ(registry.GetString("Workspaces", "UserWorkspace", ""), "Standard");
    EXPECT_EQ(settings.GetInt("Options", "StatusBar", -1), 1);
}

TEST_F(MainFrameTest, WithoutTheElementsPaneTheTextPaneStaysDockedAndAFloatedPaneOpensBelowTheBars)
{
    // Only the Text pane's class is there, as in the program today.
    RegisterPaneClass(PaneText, PaneText, [](wxWindow* parent, int id) { return new wxPanel(parent, id); });
    CMainFrame* frame = Start();
    frame->Show();
    const wxAuiPaneInfo* text = frame->FindDockingPane(PaneText);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->IsShown());
    EXPECT_TRUE(text->IsDocked());
    EXPECT_EQ(text->dock_direction, wxAUI_DOCK_LEFT);

    // Floated on purpose, it opens inside the window, below the menu bar and the tool bars.
    frame->AttachPaneTo(PaneText, 0);
    ASSERT_TRUE(text->IsFloating());
    const wxRect floating(text->floating_pos, text->floating_size);
    const wxRect client(frame->ClientToScreen(wxPoint(0, 0)), frame->GetClientSize());
    EXPECT_TRUE(client.Contains(floating)) << floating.x << "," << floating.y << " " << floating.width << "x"
                                           << floating.height;
    EXPECT_FALSE(floating.Intersects(frame->GetMenuBar()->GetScreenRect()));
    EXPECT_GT(floating.y, frame->GetStandardBar()->GetScreenRect().GetBottom());
    Close(frame);
    UnregisterPaneClass(PaneText, PaneText);
}

// A floating pane over the bars after the window moved: one the program placed goes
// below them, one the user dragged there stays until a layout is applied again.
TEST_F(MainFrameTest, AFloatingPaneOverTheBarsGoesBelowThemUnlessTheUserDraggedItThere)
{
    RegisterPaneClass(PaneText, PaneText, [](wxWindow* parent, int id) { return new wxPanel(parent, id); });
    CMainFrame* frame = Start();
    frame->SetSize(100, 100, 900, 700);
    frame->Show();
    frame->AttachPaneTo(PaneText, 0);
    wxAuiPaneInfo* text = frame->FindDockingPane(PaneText);
    ASSERT_TRUE(text && text->IsFloating() && text->frame);
    const auto belowBars = [&] {
        return text->frame->GetScreenRect().y > frame->GetStandardBar()->GetScreenRect().GetBottom();
    };
    const auto settle = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 100 && !done(); ++i) {
            wxMilliSleep(20);
            wxTheApp->Yield(true);
        }
        return done();
    };
    ASSERT_TRUE(settle(belowBars));

    for (const bool dragged : {false, true}) {
        // The window moves down under the pane until its menu bar lies over it.
        const wxPoint pane = text->frame->GetScreenPosition();
        const wxPoint menu = frame->GetMenuBar()->GetScreenPosition();
        if (dragged)
            frame->GetDockingPaneManager().onFloatingPaneDragged(text->name);
        frame->Move(frame->GetPosition() + wxPoint(0, pane.y - menu.y - 5));
        ASSERT_TRUE(settle([&] { return frame->GetMenuBar()->GetScreenPosition().y > pane.y - 10; })) << dragged;
        settle([&] { return belowBars(); });
        EXPECT_EQ(belowBars(), !dragged) << (dragged ? "the user's pane was moved" : "the pane stays over the bars");
    }
    // A layout applied places the floating panes anew, the user's too.
    ASSERT_TRUE(frame->ApplyPerspective(frame->SavePerspective()));
    frame->GetDockingPaneManager().Update();
    EXPECT_TRUE(settle(belowBars));
    Close(frame);
    UnregisterPaneClass(PaneText, PaneText);
}

TEST_F(MainFrameTest, SimpleArrangementLeavesOnlyTheElementsDeck)
{
    PaneClasses classes;
    CMainFrame* frame = Start();
    frame->ApplyArrangement(LayoutSimple, true);
    EXPECT_TRUE(frame->IsPaneOpen(273));
    for (int id : {5013, 5014, 5005, 5015, 5016, 5018})
        EXPECT_FALSE(frame->IsPaneOpen(id)) << id;
    // The Standard layout shown before was kept under its name.
    EXPECT_TRUE(registry.GetString("Standard", "Layout", "").Contains("Pane5013"));
    Close(frame);
}

TEST_F(MainFrameTest, LayoutSurvivesARestart)
{
    PaneClasses classes;
    CMainFrame* first = Start();
    first->ClosePane(5013);
    first->ShowPaneIfClosed(5018);
    Close(first);

    CMainFrame* second = Start();
    EXPECT_FALSE(second->IsPaneOpen(5013));
    EXPECT_TRUE(second->IsPaneOpen(5018));
    EXPECT_TRUE(second->IsPaneOpen(273));
    Close(second);
}

TEST_F(MainFrameTest, LayoutWithoutItsMarkerOrBrokenGivesTheStandardArrangement)
{
    PaneClasses classes;
    CMainFrame* first = Start();
    first->ClosePane(5013);
    Close(first);

    struct Case {
        const char* name;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"marker missing", [&] { registry.WriteString("Options", "CueViewRectStandard", "x"); }},
        {"marker short", [&] { registry.WriteBinary("Options", "CueViewRectStandard", std::vector<uint8_t>(15, 0)); }},
        {"layout garbage", [&] {
             registry.WriteBinary("Options", "CueViewRectStandard", std::vector<uint8_t>(16, 0));
             registry.WriteString("Standard", "Layout", "not a layout");
         }},
    };
    for (const Case& c : cases) {
        c.spoil();
        CMainFrame* frame = Start();
        EXPECT_TRUE(frame->IsPaneOpen(5013)) << c.name;   // the default arrangement
        EXPECT_EQ(frame->GetActiveLayout(), LayoutStandard) << c.name;
        frame->Destroy();
        wxTheApp->Yield(true);
    }
}

TEST_F(MainFrameTest, PanesComeOnlyFromRegisteredClasses)
{
    PaneClasses classes;
    CMainFrame* frame = Start();
    // The quick Bible decks share one class; ids between them have none.
    EXPECT_NE(frame->CreatePaneObject(5024), nullptr);
    EXPECT_NE(frame->CreatePaneObject(5094), nullptr);
    EXPECT_EQ(frame->CreatePaneObject(5017), nullptr);
    EXPECT_EQ(frame->CreatePaneObject(5019), nullptr);
    EXPECT_EQ(frame->CreatePaneObject(5021), nullptr);   // class not there yet
    EXPECT_EQ(frame->CreatePane(5019, DockLeft, 0, 2), nullptr);
    EXPECT_EQ(frame->CreatePane(5013, DockLeft, 0, 2), nullptr);   // exists already
    // Every created pane keeps a minimum of 50 x 50.
    for (int id : {273, 5013, 5014}) {
        const wxAuiPaneInfo* info = frame->FindDockingPane(id);
        ASSERT_NE(info, nullptr) << id;
        EXPECT_EQ(info->min_size, wxSize(50, 50)) << id;
    }
    Close(frame);
}

// The pane options: a pane that is "not dockable once floating" opens docked, stays
// docked when the layout is laid out again, and floated it may dock nowhere.
TEST_F(MainFrameTest, PaneOptionsReachThePanes)
{
    PaneClasses classes;
    CMainFrame* frame = Start();
    ASSERT_NE(frame->CreatePane(5024, DockLeft, 0, PaneNoDockable | PaneNoCloseable), nullptr);
    ASSERT_NE(frame->CreatePane(5094, DockLeft, 0, 0), nullptr);
    frame->GetDockingPaneManager().Update();
    wxTheApp->Yield(true);
    const wxAuiPaneInfo* fixed = frame->FindDockingPane(5024);
    const wxAuiPaneInfo* free = frame->FindDockingPane(5094);
    ASSERT_TRUE(fixed && free);
    EXPECT_TRUE(fixed->IsDocked());
    EXPECT_FALSE(fixed->IsDockable());
    EXPECT_FALSE(fixed->HasCloseButton());
    EXPECT_TRUE(fixed->IsFloatable());
    EXPECT_TRUE(free->IsDockable());
    EXPECT_TRUE(free->HasCloseButton());
    // Floated, it is floating and cannot be docked by dragging to any side.
    frame->FindDockingPane(5024)->Float();
    frame->GetDockingPaneManager().Update();
    wxTheApp->Yield(true);
    fixed = frame->FindDockingPane(5024);
    EXPECT_TRUE(fixed->IsFloating());
    EXPECT_FALSE(fixed->IsLeftDockable() || fixed->IsRightDockable() || fixed->IsTopDockable() ||
                 fixed->IsBottomDockable());
    Close(frame);
}

TEST_F(MainFrameTest, NowPlayingMovesARepeatedSlotToTheTop)
{
    CMainFrame* frame = Start();
    int a = 0;
    int b = 0;
    frame->UpdateNowPlaying(true, &a, "/media/one.mp4");
    frame->UpdateNowPlaying(true, &b, "/media/two.mp4");
    frame->UpdateNowPlaying(true, &a, "/media/one.mp4");
    ASSERT_EQ(frame->GetNowPlayingControl()->GetCount(), 2u);
    EXPECT_EQ(frame->GetNowPlayingControl()->GetString(0), "one.mp4");
    EXPECT_EQ(frame->GetNowPlayingSelection(), &a);
    frame->UpdateNowPlaying(false, &a, wxString());
    EXPECT_EQ(frame->GetNowPlayingSelection(), &b);
    // With the last entry gone the box names nothing.
    frame->UpdateNowPlaying(false, &b, wxString());
    EXPECT_EQ(frame->GetNowPlayingSelection(), nullptr);
    EXPECT_EQ(frame->GetNowPlayingControl()->GetValue(), wxString());
    Close(frame);
}

TEST(MainFramePlacement, SavedRectanglesStayOnTheControlDisplay)
{
    const wxRect display(0, 0, 1920, 1080);
    struct Case {
        wxRect saved;
        wxRect expected;
    };
    const Case cases[] = {
        {wxRect(), display},                                                    // none saved: full display
        {wxRect(100, 100, 800, 600), wxRect(100, 100, 800, 600)},                // on the display
        {wxRect(-900, 50, 800, 600), wxRect(0, 0, 800, 600)},                    // corner off: to the top-left
        {wxRect(1500, 900, 800, 600), wxRect(1120, 480, 800, 600)},              // hangs off: bottom-right
        {wxRect(3000, 100, 2000, 600), wxRect(3000, 100, 2000, 600)},            // as wide as the display
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceFrameRect(c.saved, display), c.expected) << c.saved.x << "," << c.saved.y;
}

TEST(MainFramePlacement, FitToMonitorsMovesByCornerOrToTheBottomRight)
{
    const wxRect control(0, 0, 1920, 1080);
    const wxRect second(1920, 0, 1280, 1024);
    const std::vector<wxRect> monitors{control, second};
    EXPECT_EQ(FitRectToTarget(wxRect(10, 10, 800, 600), monitors, control), wxPoint(10, 10));
    EXPECT_EQ(FitRectToTarget(wxRect(2000, 100, 800, 600), monitors, control), wxPoint(80, 100));
    // A vanished monitor: the rectangle's bottom-right meets the control display's.
    EXPECT_EQ(FitRectToTarget(wxRect(5000, 100, 800, 600), monitors, control), wxPoint(1120, 480));
}

// Pane ids that are also the toolkit's stock command ids (5005 is Revert, 5013 Preview):
// the panes stay enabled when the window updates its controls, with no script open.
TEST_F(MainFrameTest, PanesWhoseIdsAreStockCommandsStayEnabled)
{
    PaneClasses classes;
    CMainFrame* frame = Start();
    frame->Show();
    for (int id : {PaneText, PaneSongs, PaneBibles, PaneFiles, PaneCues}) {
        wxWindow* pane = frame->CreatePaneObject(id);
        ASSERT_NE(pane, nullptr) << id;
        pane->UpdateWindowUI();
        EXPECT_TRUE(pane->IsThisEnabled()) << id;
    }
    Close(frame);
}

// The pointer resting on a menu command: the status bar shows the command's prompt in the
// interface language, the menu item carries it as its help, and the bar's own text comes
// back when the menu closes. A command without a prompt (a stock one too) leaves the bar
// empty meanwhile.
TEST_F(MainFrameTest, AHighlightedCommandShowsItsPromptInTheStatusBar)
{
    struct Row {
        int command;
        const char* english;
        const char* spanish;
    };
    const Row rows[] = {
        {32773, "Insert Lyric Cue into the Script", "Insertar cue de letra en el guion"},
        {32776, "Insert Video Cue into the Script", "Insertar cue de vídeo en el guion"},
        {33357, "Insert Video Feed Cue into the Script", "Insertar cue de señal de vídeo en el guion"},
        {33315, "Insert Script Black Cue into the Script", "Insertar cue negro en el guion"},
        {33316, "Insert Script White Cue into the Script", "Insertar cue blanco en el guion"},
        {40091, "", ""},
        {57600, "", ""},
    };
    const auto highlight = [](CMainFrame* frame, int command) {
        wxMenuEvent event(wxEVT_MENU_HIGHLIGHT, MapCommandId(command));
        event.SetEventObject(frame->GetMenuBar()->GetMenu(0));
        frame->GetEventHandler()->ProcessEvent(event);
        return frame->GetStatusBar()->GetStatusText(0);
    };
    const auto closeMenu = [](CMainFrame* frame) {
        wxMenuEvent event(wxEVT_MENU_CLOSE, wxID_ANY, frame->GetMenuBar()->GetMenu(0));
        frame->GetEventHandler()->ProcessEvent(event);
        return frame->GetStatusBar()->GetStatusText(0);
    };
    for (bool spanish : {false, true}) {
        if (spanish) {
            wxString error;
            ASSERT_TRUE(StringTable::LoadSpanishLibrary(StringTable::DefaultSpanishLibraryPath(), &error)) << error;
        }
        CMainFrame* frame = Start();
        frame->GetStatusBar()->SetStatusText("Loading cues", 0);
        for (const Row& row : rows) {
            const wxString prompt = wxString::FromUTF8(spanish ? row.spanish : row.english);
            const wxMenuItem* item = frame->GetMenuBar()->FindItem(MapCommandId(row.command));
            ASSERT_NE(item, nullptr) << row.command;
            // (A stock command's item keeps the toolkit's own help, which the bar does not show.)
            if (!prompt.empty()) {
                EXPECT_EQ(item->GetHelp(), prompt) << row.command << (spanish ? " in Spanish" : "");
            }
            EXPECT_EQ(highlight(frame, row.command), prompt) << row.command << (spanish ? " in Spanish" : "");
        }
        EXPECT_EQ(closeMenu(frame), "Loading cues");
        Close(frame);
        StringTable::SetCurrentModule(nullptr);
    }
}

// The bar between two panes docked one above the other, aimed a few pixels low onto the
// lower pane's caption: the bar moves and the pane stays docked (it was torn out into a
// small floating window). A press in the caption's middle still drags the pane.
TEST_F(MainFrameTest, APressOnACaptionBesideTheBarMovesTheBarAndKeepsThePaneDocked)
{
    PaneClasses classes;
    RegisterPaneClass(PaneQuiver, PaneQuiver, [](wxWindow* parent, int id) { return new wxPanel(parent, id); });
    CMainFrame* frame = Start();
    frame->SetSize(0, 0, 1200, 800);
    frame->Show();
    wxAuiPaneInfo* upper = frame->FindDockingPane(PaneQuiver);
    wxAuiPaneInfo* lower = frame->FindDockingPane(PaneWeb);
    ASSERT_TRUE(upper && lower);
    upper->Show().Dock().Right().Layer(0).Row(0).Position(0).BestSize(300, 300);
    lower->Show().Dock().Right().Layer(0).Row(0).Position(1).BestSize(300, 300);
    frame->GetDockingPaneManager().Update();
    wxTheApp->Yield(true);
    CFrameDockManager& manager = frame->GetDockingPaneManager();
    const wxRect caption = manager.GetCaptionRect(*lower);
    ASSERT_FALSE(caption.IsEmpty());
    const int upperHeight = upper->rect.height;

    const auto press = [&](wxEventType type, const wxPoint& at) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.m_leftDown = type != wxEVT_LEFT_UP;
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
        wxTheApp->Yield(true);
    };
    const wxPoint start(caption.x + caption.width / 3, caption.y + 1);
    press(wxEVT_LEFT_DOWN, start);
    for (int dy = 10; dy <= 60; dy += 10)
        press(wxEVT_MOTION, start + wxPoint(0, dy));
    press(wxEVT_LEFT_UP, start + wxPoint(0, 60));
    manager.Update();
    wxTheApp->Yield(true);
    lower = frame->FindDockingPane(PaneWeb);
    upper = frame->FindDockingPane(PaneQuiver);
    EXPECT_TRUE(lower->IsDocked());
    EXPECT_GT(upper->rect.height, upperHeight + 40) << "the bar follows the pointer";

    // The caption's middle is the pane's to drag: it leaves its dock.
    const wxRect moved = manager.GetCaptionRect(*lower);
    const wxPoint middle(moved.x + moved.width / 3, moved.y + moved.height / 2);
    wxMouseEvent probe(wxEVT_LEFT_DOWN);
    probe.SetPosition(middle);
    EXPECT_FALSE(manager.TakeNearbySash(probe));
    EXPECT_EQ(probe.GetPosition(), middle);
    Close(frame);
    UnregisterPaneClass(PaneQuiver, PaneQuiver);
}

} // namespace
