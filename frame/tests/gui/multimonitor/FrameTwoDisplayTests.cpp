// Run under output/tests/xdummy-run.sh: two displays, 1920x1080 primary at 0,0 (the
// control display) and 1280x720 at 1920,0. Nothing lies right of 3200.
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainFrame.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/display.h>

namespace {

struct FrameOnTwoDisplays : ::testing::Test {
    void SetUp() override
    {
        ASSERT_EQ(wxDisplay::GetCount(), 2u) << "run under output/tests/xdummy-run.sh";
        GetFrameHooks() = CFrameHooks{};
        GetFrameHooks().registry = &registry;
        GetFrameHooks().settings = &settings;
        control = wxDisplay(0u).GetGeometry();
    }
    void TearDown() override
    {
        GetFrameHooks() = CFrameHooks{};
        wxTheApp->Yield(true);
    }
    CMainFrame* Make()
    {
        auto* frame = new CMainFrame(&manager, "two displays");
        frame->Show();
        wxTheApp->Yield(true);
        return frame;
    }

    CMemoryFrameProfile registry;
    CMemoryFrameProfile settings;
    CMyDocManager manager;
    wxRect control;
};

TEST_F(FrameOnTwoDisplays, ASavedRectangleOnAMissingMonitorEndsAtTheControlDisplaysBottomRight)
{
    // Saved at the last close on a monitor that has gone since.
    GetFrameHooks().savedFrameRect = [this] { return wxRect(3400, 50, control.width, control.height); };
    CMainFrame* frame = Make();
    frame->RestoreLayout();
    wxTheApp->Yield(true);
    EXPECT_EQ(frame->GetRect().GetBottomRight(), control.GetBottomRight());
    frame->Destroy();
}

TEST_F(FrameOnTwoDisplays, AWindowOffTheControlDisplayComesBack)
{
    CMainFrame* frame = Make();
    frame->SetSize(800, 600);
    struct Case {
        wxPoint at;
        wxPoint expected;
    };
    const Case cases[] = {
        {{2000, 100}, {80, 100}},     // on the second display: moved by the corners' difference
        {{3400, 100}, {1120, 480}},   // on no display: bottom-right to bottom-right
        {{300, 200}, {300, 200}},     // on the control display: left alone
    };
    for (const Case& c : cases) {
        frame->Move(c.at);
        wxTheApp->Yield(true);
        frame->FitToMonitors();
        wxTheApp->Yield(true);
        EXPECT_EQ(frame->GetPosition(), c.expected) << c.at.x << "," << c.at.y;
    }
    frame->Destroy();
}

} // namespace
