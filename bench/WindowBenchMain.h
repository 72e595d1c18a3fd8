// The start of a benchmark program that needs the toolkit and a display: the program's
// folders point at a fresh temporary folder, the toolkit starts, each benchmark runs in
// turn. Exit codes: 0 every limit kept, 1 a limit missed, 2 no display, 3 no start.
#pragma once

#include "BenchVerdict.h"
#include "platform/Allocator.h"
#include "testsupport/TestEnvironment.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <cstdio>
#include <initializer_list>
#include <vector>

namespace benchmain {

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

using Benchmark = bool (*)();

// The window and every window below it tell of their paints: painted is set at the first.
// For one measure in a program's life; PaintWatch for a window watched again and again.
inline void WatchPaints(wxWindow* window, bool& painted)
{
    window->Bind(wxEVT_PAINT, [&painted](wxPaintEvent& event) {
        painted = true;
        event.Skip();
    });
    for (wxWindow* child : window->GetChildren())
        WatchPaints(child, painted);
}

// Watches the paints of a window and every window below it while it lives, and lets them
// go when it ends: a window watched at each of many opens does not pile up handlers that
// every later event searches through (and that point at flags long gone).
class PaintWatch : public wxEvtHandler {
public:
    explicit PaintWatch(wxWindow* window) { Watch(window); }
    ~PaintWatch() override
    {
        for (const wxWeakRef<wxWindow>& window : m_windows)
            if (window)
                window->Unbind(wxEVT_PAINT, &PaintWatch::OnPaint, this);
    }
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;
    bool Painted() const { return m_painted; }

private:
    void Watch(wxWindow* window)
    {
        window->Bind(wxEVT_PAINT, &PaintWatch::OnPaint, this);
        m_windows.emplace_back(window);
        for (wxWindow* child : window->GetChildren())
            Watch(child);
    }
    void OnPaint(wxPaintEvent& event)
    {
        m_painted = true;
        event.Skip();
    }
    std::vector<wxWeakRef<wxWindow>> m_windows;
    bool m_painted = false;
};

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
