// A user workspace of eight panes on the main window (run under xvfb-run): the
// workspace file read, its panes made and its layout applied, switching back and forth
// between two arrangements of the same panes.
//
//   WorkspaceBench [--runs R]
#include "BenchTiming.h"
#include "WindowBenchMain.h"

#include "frame/WorkspaceFiles.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/PaneHolder.h"
#include "frame/gui/ViewerPanes.h"
#include "frame/gui/Workspaces.h"
#include "controls/gui/ControlHooks.h"
#include "output/ViewerProperties.h"
#include "platform/MessageBox.h"

#include <wx/filename.h>
#include <wx/panel.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Set by main from the command line before the benchmark runs, then read as the number of loads to
// time.
int g_runs = 20;

constexpr int kPanes[] = {PaneElements, PaneSongs, PaneBibles, PaneText, PaneFiles, PaneCues, PaneWeb, PaneQuiver};

// Builds a real main frame on a temporary data folder, saves two arrangements of the panes as
// workspaces and times the loads that switch between them. The result is false when a save or a
// load fails or the median passes 60 ms.
bool LoadEightPaneWorkspace()
{
    MessageBoxTestMode::Enable(true);
    wxString data = wxFileName::CreateTempFileName("workspacebench");
    // CreateTempFileName leaves an empty file behind, which has to go before a folder can take its
    // name.
    wxRemoveFile(data);
    wxFileName::Mkdir(data, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    data += "/";
    GetWorkspaceHooks().dataFolder = [data] { return data; };
    // The global hooks point at these two locals, so they have to be reset before the function
    // returns.
    CMemoryFrameProfile registry, settings;
    GetFrameHooks().registry = &registry;
    GetFrameHooks().settings = &settings;
    RegisterPaneHolderClass();
    RegisterViewerPaneClass();
    for (int id : kPanes)
        RegisterPaneClass(id, id, [](wxWindow* parent, int paneId) -> wxWindow* {
            return new wxPanel(parent, paneId, wxDefaultPosition, wxSize(160, 120));
        });
    CMyDocManager manager;
    auto* frame = new CMainFrame(&manager, "bench");
    SetMainFrameWindow(frame);
    CWorkspaceList* list = InstallWorkspaces(frame);
    frame->RestoreLayout();
    frame->SetSize(1600, 1000);
    frame->Show();
    wxTheApp->Yield(true);

    // Two arrangements of the same eight panes, each a workspace.
    wxAuiManager& aui = frame->GetDockingPaneManager();
    for (int id : kPanes)
        aui.GetPane(wxString::Format("Pane%d", id)).Show().Left();
    // The loop only edits the pane records; Update is what moves the windows, so it comes before
    // the save.
    aui.Update();
    const int first = list->SaveAs("Eight left");
    int row = 0;
    // Rows alternate 0, 1, 0, 1, which puts four panes in each.
    for (int id : kPanes)
        aui.GetPane(wxString::Format("Pane%d", id)).Show().Right().Row(row++ % 2);
    aui.Update();
    const int second = list->SaveAs("Eight right");
    bool ok = first > 0 && second > 0;

    // Even steps load the left arrangement. The right one is on screen at the start, so the very
    // first load already has to move the panes.
    int step = 0;
    const benchtiming::Timing timing = benchtiming::Measure(g_runs, [&] {
        const bool even = (step++ % 2) == 0;
        // The load stands before "&& ok" so that it still runs, and is still timed, after an
        // earlier failure.
        ok = list->LoadWorkspace(even ? "Eight left" : "Eight right", even ? first : second) && ok;
    });
    std::printf("workspace of eight panes loaded: median %.2f ms, worst %.2f ms of %d (target <= 60 ms)%s %s\n",
                timing.median, timing.worst, g_runs, ok ? "" : " - a load failed",
                benchverdict::AtMost(timing.median, 60));

    SetMainFrameWindow(nullptr);
    frame->Close(true);
    // wxWidgets destroys a closed frame later, from its event handling, so the loop gets a turn
    // while the manager and the two profiles still exist.
    wxTheApp->Yield(true);
    for (int id : kPanes)
        UnregisterPaneClass(id, id);
    GetFrameHooks() = CFrameHooks{};
    GetWorkspaceHooks() = CWorkspaceHooks{};
    wxFileName::Rmdir(data, wxPATH_RMDIR_RECURSIVE);
    return ok && timing.median <= 60.0;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            // atoi gives 0 for text that is no number, which becomes one run. A last "--runs"
            // without a value goes to the usage text instead.
            g_runs = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--runs R]\n", argv[0]);
            return 1;
        }
    }
    return benchmain::RunWindowBenchmarks(argc, argv, {&LoadEightPaneWorkspace});
}
