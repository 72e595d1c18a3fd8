// A change of the displays: the monitors are read again and the main window comes back
// onto the control display.
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainFrame.h"

#include <gtest/gtest.h>
#include <wx/display.h>

namespace {

TEST(MainFrameDisplayChange, TheWindowIsFittedToTheControlDisplayAgain)
{
    GetFrameHooks() = CFrameHooks{};
    CMemoryFrameProfile registry;
    CMemoryFrameProfile settings;
    GetFrameHooks().registry = &registry;
    GetFrameHooks().settings = &settings;
    int refreshed = 0;
    GetFrameHooks().displayChanged = [&refreshed] { ++refreshed; };
    const wxRect control = wxDisplay(0u).GetGeometry();
    GetFrameHooks().controlDisplayRect = [control] { return control; };

    CMyDocManager manager;
    auto* frame = new CMainFrame(&manager, "main");
    frame->Show();
    frame->SetSize(800, 600);
    const auto change = [frame] {
        wxDisplayChangedEvent event;
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
        wxTheApp->Yield(true);
    };

    // Before the layout is restored only the monitors are read again.
    frame->Move(control.GetRight() + 2000, 100);
    change();
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(frame->GetPosition(), wxPoint(control.GetRight() + 2000, 100));

    frame->RestoreLayout();
    // A window left on no monitor ends with its bottom-right corner on the display's.
    frame->Move(control.GetRight() + 2000, 100);
    wxTheApp->Yield(true);
    change();
    EXPECT_EQ(refreshed, 2);
    EXPECT_EQ(frame->GetRect().GetBottomRight(), control.GetBottomRight());
    // One already on the control display stays where it is.
    frame->Move(control.x + 30, control.y + 40);
    wxTheApp->Yield(true);
    change();
    EXPECT_EQ(frame->GetPosition(), wxPoint(control.x + 30, control.y + 40));

    frame->Destroy();
    wxTheApp->Yield(true);
    GetFrameHooks() = CFrameHooks{};
}

} // namespace
