// A floating pane dragged by our caption with the display's real pointer: the docking
// manager moves its frame along, and released over a docked pane's caption the pane
// becomes the last tab of that pane's group. It owns the display's pointer, so it runs
// alone.
#include "frame/gui/FrameDockArt.h"
#include "frame/gui/MainFrame.h"
#include "frame/tests/gui/MainFrameFixture.h"
#include "testsupport/EventPump.h"

#include <gtest/gtest.h>
#include <wx/panel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

constexpr int kDeckIds[] = {273, 5005, 5013, 5014, 5015, 5016, 5018};

// Stand-ins for the deck classes.
struct StandInPanes {
    StandInPanes()
    {
        for (int id : kDeckIds)
            RegisterPaneClass(id, id, [](wxWindow* parent, int id) { return new wxPanel(parent, id); });
    }
    ~StandInPanes()
    {
        for (int id : kDeckIds)
            UnregisterPaneClass(id, id);
    }
};

void Pump(int turns = 5)
{
    for (int i = 0; i < turns; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}

using PaneCaptionDragTest = MainFrameFixture;

TEST_F(PaneCaptionDragTest, AFloatingPaneDraggedByOurCaptionOntoAGroupsCaptionBecomesItsTab)
{
    StandInPanes panes;
    CMainFrame* frame = Start();
    frame->SetSize(0, 0, 1000, 700);
    frame->Show();
    CFrameDockManager& manager = frame->GetDockingPaneManager();
    manager.Update();
    ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen(); }));
    frame->SelectPaneTab(5013);
    wxAuiPaneInfo* songs = frame->FindDockingPane(5013);
    songs->Float().FloatingPosition(frame->GetScreenPosition() + wxPoint(560, 260)).FloatingSize(wxSize(300, 240));
    manager.Update();
    wxIdleEvent idle;
    frame->ProcessWindowEvent(idle);
    auto* floating = dynamic_cast<CFloatingPaneFrame*>(frame->FindDockingPane(5013)->frame);
    ASSERT_NE(floating, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return floating->IsShownOnScreen() && !floating->GetCaptionRect().IsEmpty(); }));
    Pump(20);
    ASSERT_FALSE(frame->GetTabGroups().IsTab(5013));
    const int front = frame->GetTabGroups().SelectedOf(273);
    const wxRect target = manager.GetCaptionRect(*frame->FindDockingPane(front));
    ASSERT_FALSE(target.IsEmpty());

    const wxRect caption = floating->GetCaptionRect();
    const wxPoint from = floating->ClientToScreen(wxPoint(caption.x + 20, caption.y + caption.height / 2));
    const wxPoint to = frame->ClientToScreen(wxPoint(target.x + target.width / 3, target.y + target.height / 2));
    wxUIActionSimulator pointer;
    pointer.MouseMove(from);
    Pump();
    pointer.MouseDown();
    Pump();
    // Small steps: the docking manager follows a frame that moves a few pixels at a time.
    const wxPoint way = to - from;
    const int steps = std::max(std::abs(way.x), std::abs(way.y)) / 2;
    for (int i = 1; i <= steps; ++i) {
        pointer.MouseMove(from + wxPoint(way.x * i / steps, way.y * i / steps));
        wxTheApp->Yield(true);
    }
    Pump(10);
    pointer.MouseUp();
    EXPECT_TRUE(PumpUntil([&] { return frame->GetTabGroups().IsTab(5013); }));
    EXPECT_EQ(frame->GetTabGroups().SelectedOf(273), 5013);
    const wxAuiPaneInfo* dropped = frame->FindDockingPane(5013);
    EXPECT_TRUE(dropped->IsDocked());
    EXPECT_TRUE(dropped->IsShown());
    Close(frame);
}

} // namespace
