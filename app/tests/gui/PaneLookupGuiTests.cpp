#include "app/gui/AppKeyboard.h"
#include "app/gui/MainFrame.h"
#include "base/CommandIds.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

namespace {

TEST(PaneLookup, ScriptViewActiveDeckAndPanes)
{
    EXPECT_EQ(FindPaneWindowIn(62000, nullptr, nullptr, nullptr), nullptr);   // no script view
    EXPECT_EQ(FindPaneWindowIn(-1, nullptr, nullptr, nullptr), nullptr);      // no deck
    EXPECT_EQ(FindPaneWindowIn(5005, nullptr, nullptr, nullptr), nullptr);    // no main window

    CMyDocManager* manager = new CMyDocManager;
    auto* frame = new CMainFrame(manager, "main");
    auto* view = new wxPanel(frame);
    auto* deck = new wxPanel(frame);
    auto* pane = new wxPanel(frame);
    // Registration is what makes 5005 resolvable; 5013 below is never registered and so gives null
    // even with a frame present.
    frame->RegisterPane(5005, pane);
    EXPECT_EQ(FindPaneWindowIn(62000, frame, view, deck), view);
    EXPECT_EQ(FindPaneWindowIn(-1, frame, view, deck), deck);
    EXPECT_EQ(FindPaneWindowIn(5005, frame, view, deck), pane);
    EXPECT_EQ(FindPaneWindowIn(5013, frame, view, deck), nullptr);
    // Destroy only schedules a top-level window for deletion, so the Yield lets it go before the
    // manager it was built with is deleted.
    frame->Destroy();
    wxTheApp->Yield(true);
    delete manager;
}

TEST(PaneLookup, MainFramePanesAndStatusPanes)
{
    CMyDocManager* manager = new CMyDocManager;
    auto* frame = new CMainFrame(manager, "main");
    auto* pane = new wxPanel(frame);
    EXPECT_EQ(frame->GetPane(5005), nullptr);
    frame->RegisterPane(5005, pane);
    EXPECT_EQ(frame->GetPane(5005), pane);
    frame->UnregisterPane(5005);
    EXPECT_EQ(frame->GetPane(5005), nullptr);
    // The result is a position in the status bar, not an id: 0 is the first pane, and -1 means
    // that no pane has the id.
    EXPECT_EQ(frame->FindStatusPane(1001), 4);   // after CAPS, NUM and SCRL
    EXPECT_EQ(frame->FindStatusPane(0), 0);
    EXPECT_EQ(frame->FindStatusPane(1002), -1);
    frame->Destroy();
    wxTheApp->Yield(true);
    delete manager;
}

// The mapping rewrites the event in place, and only for menu events; a button with the same number
// keeps its id.
TEST(PostedCommands, OwnIdsAboveTheLimitTakeTheToolkitsId)
{
    wxCommandEvent next(wxEVT_MENU, 32782);   // as the common controls post Play Next
    MapPostedCommandId(next);
    EXPECT_EQ(next.GetId(), MapCommandId(32782));
    wxCommandEvent about(wxEVT_MENU, 57664);
    MapPostedCommandId(about);
    EXPECT_EQ(about.GetId(), wxID_ABOUT);
    wxCommandEvent low(wxEVT_MENU, 991);
    MapPostedCommandId(low);
    EXPECT_EQ(low.GetId(), 991);
    wxCommandEvent button(wxEVT_BUTTON, 32782);   // only menu commands
    MapPostedCommandId(button);
    EXPECT_EQ(button.GetId(), 32782);
    // An id already mapped stays as it is.
    wxCommandEvent mapped(wxEVT_MENU, MapCommandId(40064));
    MapPostedCommandId(mapped);
    EXPECT_EQ(mapped.GetId(), MapCommandId(40064));
}

} // namespace
