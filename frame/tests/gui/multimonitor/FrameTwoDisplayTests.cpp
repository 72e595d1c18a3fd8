// Run under output/tests/xdummy-run.sh: two displays, 1920x1080 primary at 0,0 (the
// control display) and 1280x720 at 1920,0. Nothing lies right of 3200.
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainFrame.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/frame.h>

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
    // The cue properties box comes along, each window by its own corner.
    auto* box = new wxFrame(frame, wxID_ANY, "box", wxDefaultPosition, wxSize(400, 300));
    box->Show();
    GetFrameHooks().followingWindows = [box] { return std::vector<wxWindow*>{box, nullptr}; };
    struct Case {
        wxPoint at;
        wxPoint expected;
        wxPoint boxAt;
        wxPoint boxExpected;
    };
    const Case cases[] = {
        // on the second display: moved by the corners' difference
        {{2000, 100}, {80, 100}, {2100, 50}, {180, 50}},
        // on no display: bottom-right to bottom-right; a box on the control display stays
        {{3400, 100}, {1120, 480}, {500, 400}, {500, 400}},
        // on the control display: left alone, and so is everything else
        {{300, 200}, {300, 200}, {2100, 50}, {2100, 50}},
    };
    for (const Case& c : cases) {
        frame->Move(c.at);
        box->Move(c.boxAt);
        wxTheApp->Yield(true);
        frame->FitToMonitors();
        wxTheApp->Yield(true);
        EXPECT_EQ(frame->GetPosition(), c.expected) << c.at.x << "," << c.at.y;
        EXPECT_EQ(box->GetPosition(), c.boxExpected) << c.at.x << "," << c.at.y;
    }
    frame->Destroy();
}

} // namespace
