// The Time Trigger window of a cue with 500 points loaded into its grid, on a real
// display (run under xvfb-run): limit 50 ms; prints the median and worst of five loads.
#include "bench/BenchTiming.h"
#include "bench/WindowBenchMain.h"
#include "firing/tests/FiringFakes.h"
#include "frame/gui/TimeTriggerEditor.h"

#include <wx/frame.h>
#include <wx/grid.h>

#include <cstdio>
#include <memory>

using namespace firingtest;

namespace {

bool LoadFiveHundredPoints()
{
    Script script;
    RecordingHost host;
    SetFiringHost(&host);
    auto manager = std::make_unique<CCueFireManager>(&script.doc);
    host.manager = manager.get();
    CMainItem* cue = script.Text(1, 500);
    auto* owner = new wxFrame(nullptr, wxID_ANY, "owner");
    owner->Show();
    CTBMTrigger* window = GetTimeTriggerWindow(cue, manager.get(), owner, true);
    TriggerTimeline timeline;
    timeline.Durations.assign(500, 2000);
    bool complete = true;
    const benchtiming::Timing timing = benchtiming::Measure(5, [&] {
        window->ClearGrid();
        window->SetTimeline(timeline);
        window->LoadGrid();
        complete = complete && window->GetGrid()->GetNumberRows() == 501;
    });
    std::printf("Time Trigger window, 500 points loaded: median %.1f ms, worst %.1f ms (limit 50)%s %s\n", timing.median,
                timing.worst, complete ? "" : "  ROWS MISSING", benchverdict::AtMost(timing.median, 50.0));
    owner->Destroy();
    wxTheApp->ProcessIdle();
    manager.reset();
    SetFiringHost(nullptr);
    return complete && timing.median <= 50.0;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {&LoadFiveHundredPoints});
}
