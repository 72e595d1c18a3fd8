// The Text pane and the viewer panes on a real display (run under xvfb-run -s "-screen 0
// 1920x1080x24"): F2 in the Text pane until the live output has composed the first frame
// of its cue (limit 16.7 ms), and a Quad viewer pane's four viewers laid out again after
// the pane's size changed (limit 4 ms).
#include "bench/OutputBenchSetup.h"
#include "bench/WindowBenchMain.h"

#include "firing/FiringHost.h"
#include "frame/gui/TesselPane.h"
#include "frame/gui/ViewerPanes.h"
#include "output/ViewerProperties.h"
#include "output/gui/MonitorWnd.h"
#include "output/gui/OutputWindows.h"
#include "output/gui/Viewer.h"

#include <wx/frame.h>
#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace outputbench;
using Clock = std::chrono::steady_clock;

constexpr double kFrameLimitMs = 16.7;
constexpr double kViewerLayoutLimitMs = 4.0;
constexpr int kRounds = 30;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The application's fire entry as far as the output goes: the cue is shown, composed
// before ShowItem returns.
class OutputHost : public CQuietFiringHost {
public:
    std::vector<double> showMs;
    bool FireItem(CMainItem* item, int source, wxEvtHandler* notify, uint32_t flags, int mode, int) override
    {
        CMonitorWnd* output = TheOutputWindows().GetMonitorWindow();
        const auto start = Clock::now();
        const bool shown = output && output->ShowItem(item, source, notify, flags, mode, 0);
        showMs.push_back(Ms(Clock::now() - start));
        return shown;
    }
};

void AwaitTransition(CMonitorWnd& w)
{
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (w.GetTransition().IsRunning() && Clock::now() < until) {
        wxTheApp->Yield(true);
        wxMilliSleep(2);
    }
    Settle();
}

bool TesselF2()
{
    if (!SetUpOutput({Display(0, 0, 1920, 1080, true)}, 0, 1)) {
        std::fprintf(stderr, "The output window was not made.\n");
        return false;
    }
    OutputHost host;
    SetFiringHost(&host);
    std::unique_ptr<CTextItem> slots[CTesselHistory::kCount];
    for (auto& slot : slots)
        slot = VerseCue(0, 1);
    TesselPaneHooks().history = [&slots] { return slots; };
    auto* frame = new wxFrame(nullptr, wxID_ANY, "text", wxPoint(0, 0), wxSize(360, 460));
    auto* pane = new CPaneTessel(frame, 5005);
    frame->Show();
    pane->OnInitialUpdate();
    Settle();

    CMonitorWnd& output = *TheOutputWindows().GetMonitorWindow();
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i) {
        // A fresh quick text each round, so the output composes a new cue every time.
        slots[0] = VerseCue(1000 + i, 1);
        pane->SetPaneItem();
        AwaitTransition(output);
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_F2;
        key.SetEventObject(pane);
        const auto start = Clock::now();
        pane->ProcessWindowEvent(key);
        times.push_back(Ms(Clock::now() - start));
    }
    AwaitTransition(output);
    const double f2 = Median(times);
    std::printf("F2 in the Text pane to the composed output frame of its cue: %.2f ms (limit %.1f; the output's "
                "own share %.2f ms) %s\n",
                f2, kFrameLimitMs, Median(host.showMs), benchverdict::AtMost(f2, kFrameLimitMs));
    frame->Destroy();
    Settle();
    SetFiringHost(nullptr);
    TesselPaneHooks() = CTesselPaneHooks{};
    TheOutputWindows().DestroyWindows();
    return f2 <= kFrameLimitMs;
}

bool ViewerRelayout()
{
    GetViewerManager().LoadNames();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "viewers", wxPoint(0, 0), wxSize(900, 700));
    GetViewerManager().SetPendingViewerType(5);   // Quad
    auto* pane = new CPaneViewer(frame, kFirstViewerPaneId);
    frame->Show();
    pane->OnInitialUpdate();
    GetViewerManager().SetPendingViewerType(-1);
    Settle();
    if (pane->GetPictureBoxes().size() != 4) {
        std::fprintf(stderr, "The pane has %zu viewers, not four.\n", pane->GetPictureBoxes().size());
        return false;
    }
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i) {
        const wxSize size = i % 2 ? wxSize(640, 420) : wxSize(600, 380);
        const auto start = Clock::now();
        pane->SetSize(size);
        // The pane and each viewer handle their size change at once, as the window
        // system's resize would have them do.
        pane->SendSizeEvent();
        for (CViewer* viewer : pane->GetPictureBoxes())
            viewer->SendSizeEvent();
        times.push_back(Ms(Clock::now() - start));
        Settle();
    }
    const double layout = Median(times);
    std::printf("four viewers laid out again after the pane's size changed: %.3f ms (limit %.1f) %s\n", layout,
                kViewerLayoutLimitMs, benchverdict::AtMost(layout, kViewerLayoutLimitMs));
    frame->Destroy();
    Settle();
    return layout <= kViewerLayoutLimitMs;
}

bool Benchmarks()
{
    delete wxLog::SetActiveTarget(new wxLogStderr);
    const bool f2 = TesselF2();
    const bool viewers = ViewerRelayout();
    return f2 && viewers;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {&Benchmarks});
}
