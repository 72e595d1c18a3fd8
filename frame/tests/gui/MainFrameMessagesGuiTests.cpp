// The main window's messages: a minimised, restored or resized window tells the output
// side, a changed library song runs the song-change pass, the re-layout after a display
// mode change gives the docked panes new windows, a closed pane hears of it, Edit
// Built-in Cue reaches the application, and Escape turns display mode 1 back to 0.
#include "frame/tests/gui/ScriptViewFixture.h"

#include "frame/TypeAhead.h"
#include "platform/MessageBox.h"

#include <wx/aui/framemanager.h>
#include <wx/panel.h>

namespace {

using scriptviewtest::ScriptViewTest;

TEST_F(ScriptViewTest, MinimiseRestoreAndResizeReachTheOutputSide)
{
    std::vector<int> told;
    GetFrameHooks().frameIconized = [&told](bool minimized) { told.push_back(minimized ? 1 : 0); };
    int resized = 0;
    GetFrameHooks().frameResized = [&resized] { ++resized; };
    for (bool minimized : {true, false}) {
        wxIconizeEvent event(frame->GetId(), minimized);
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
    }
    EXPECT_EQ(told, (std::vector<int>{1, 0}));
    frame->SetSize(frame->GetSize() + wxSize(40, 0));
    Settle();
    EXPECT_GT(resized, 0);
}

TEST_F(ScriptViewTest, LibrarySongChangeAndEditBuiltInCueReachTheApplication)
{
    std::vector<int32_t> songs;
    GetFrameHooks().songRecordChanged = [&songs](int32_t record) { songs.push_back(record); };
    std::vector<std::pair<int, int>> edits;
    GetFrameHooks().editBuiltInCue = [&edits](int command, int index) { edits.emplace_back(command, index); };
    frame->PostSongRecordChanged(42);
    auto* edit = new wxCommandEvent(EVT_EDIT_BUILT_IN_ITEM, MapCommandId(33234));
    edit->SetExtraLong(1);
    wxQueueEvent(frame->GetEventHandler(), edit);
    Settle();
    EXPECT_EQ(songs, std::vector<int32_t>{42});
    EXPECT_EQ(edits, (std::vector<std::pair<int, int>>{{33234, 1}}));
}

TEST_F(ScriptViewTest, EditBuiltInCueWithoutCueBoxSaysSoAndOtherIdsDoNothing)
{
    GetFrameHooks().editBuiltInCue = nullptr;
    const bool wasTestMode = MessageBoxTestMode::IsEnabled();
    MessageBoxTestMode::Enable(true);
    MessageBoxTestMode::Clear();
    for (int command : {32817, 33000}) {
        auto* edit = new wxCommandEvent(EVT_EDIT_BUILT_IN_ITEM, MapCommandId(command));
        wxQueueEvent(frame->GetEventHandler(), edit);
        Settle();
    }
    const std::vector<MessageBoxRequest> shown = MessageBoxTestMode::Shown();
    MessageBoxTestMode::Clear();
    MessageBoxTestMode::Enable(wasTestMode);
    ASSERT_EQ(shown.size(), 1u) << "Black's edit says so once; 33000 is no built-in item";
    EXPECT_EQ(shown[0].text, "The cue properties box is not available yet.");
}

TEST_F(ScriptViewTest, EscapeTurnsDisplayModeOneBackToSingle)
{
    int single = 0;
    frame->Bind(wxEVT_MENU, [&single](wxCommandEvent&) { ++single; }, MapCommandId(33027));
    struct Case {
        int displayMode;
        int posted;
    };
    for (const Case c : {Case{1, 1}, Case{0, 0}, Case{2, 0}}) {
        SCOPED_TRACE(c.displayMode);
        single = 0;
        options.DisplayMode = c.displayMode;
        view->OnTypeAheadKey(VkEscape, false);
        Settle();
        EXPECT_EQ(single, c.posted);
    }
}

TEST_F(ScriptViewTest, RelayoutGivesDockedPanesNewWindowsAndAClosedPaneHearsOfIt)
{
    const PaneFactory make = [](wxWindow* parent, int id) { return new wxPanel(parent, id); };
    RegisterPaneClass(PaneFiles, PaneFiles, make);
    ASSERT_NE(frame->CreatePane(PaneFiles, DockLeft, 0, 0), nullptr);
    frame->ShowPaneIfClosed(PaneFiles);
    wxWindow* before = frame->GetPane(PaneFiles);
    ASSERT_NE(before, nullptr);
    // Songs are not synchronised during the step: "Synchronize" is 2 and then back.
    int synchronize = 1;
    std::vector<int> duringPanes;
    GetFrameHooks().exchangeSynchronize = [&synchronize](int value) { return std::exchange(synchronize, value); };
    RegisterPaneClass(PaneFiles, PaneFiles, [&](wxWindow* parent, int id) {
        duringPanes.push_back(synchronize);
        return make(parent, id);
    });
    frame->OnRelayoutPanes();
    Settle();
    // The recording factory names this test's locals: later frames get the plain one.
    RegisterPaneClass(PaneFiles, PaneFiles, make);
    GetFrameHooks().exchangeSynchronize = nullptr;
    EXPECT_EQ(duringPanes, std::vector<int>{2});
    EXPECT_EQ(synchronize, 1);
    wxWindow* after = frame->GetPane(PaneFiles);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    wxAuiPaneInfo* info = frame->FindDockingPane(PaneFiles);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->window, after);
    // The Standard arrangement keeps the pane docked here (its neighbour does not exist):
    // the new window takes the old one's place in the window.
    EXPECT_TRUE(info->IsDocked());
    EXPECT_EQ(after->GetParent(), frame);

    int closed = 0;
    after->Bind(EVT_DOCKING_PANE_CLOSED, [&closed](wxCommandEvent& event) { closed += event.GetInt(); });
    wxAuiManagerEvent close(wxEVT_AUI_PANE_CLOSE);
    close.SetManager(&frame->GetDockingPaneManager());
    close.SetPane(info);
    frame->GetDockingPaneManager().ProcessEvent(close);
    EXPECT_EQ(closed, 3);
    UnregisterPaneClass(PaneFiles, PaneFiles);
}

} // namespace
