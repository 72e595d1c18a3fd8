// The start of a benchmark program that needs the toolkit and a display: the program's
// folders point at a fresh temporary folder, the toolkit starts, each benchmark runs in
// turn. Exit codes: 0 every limit kept, 1 a limit missed, 2 no display, 3 no start.
#pragma once

#include "BenchVerdict.h"
#include "platform/Allocator.h"
#include "testsupport/TestEnvironment.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/window.h>

#include <cstdio>
#include <initializer_list>

namespace benchmain {

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

using Benchmark = bool (*)();

// The window and every window below it tell of their paints: painted is set at the first.
inline void WatchPaints(wxWindow* window, bool& painted)
{
    window->Bind(wxEVT_PAINT, [&painted](wxPaintEvent& event) {
        painted = true;
        event.Skip();
    });
    for (wxWindow* child : window->GetChildren())
        WatchPaints(child, painted);
}

inline int RunWindowBenchmarks(int argc, char** argv, std::initializer_list<Benchmark> benchmarks)
{
    testsupport::IsolateFolders();
    // The heap as the program sets it up.
    KeepPictureBlocksInHeap();
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "No display: run the benchmark under xvfb-run.\n");
        return 2;
    }
    int rc = 3;
    if (wxTheApp->CallOnInit()) {
        bool ok = true;
        for (Benchmark benchmark : benchmarks)
            ok = benchmark() && ok;
        rc = ok && !benchverdict::AnyMissed() ? 0 : 1;
        wxTheApp->OnExit();
    }
    wxEntryCleanup();
    return rc;
}

} // namespace benchmain
