// Times the file-kind tests and the progress dialog on a real display (run under
// xvfb-run): 100,000 kind tests over a mix of extensions (limit 10 ms), and what 10,000
// progress steps add to a loop (limit 50 ms). Each prints its median of five runs.
#include "bench/WindowBenchMain.h"
#include "controls/FileKinds.h"
#include "controls/gui/ProgressDisplays.h"

#include <wx/frame.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MedianMs(const std::function<void()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        run();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[2];
}

volatile int g_sink = 0;

bool KindTests()
{
    BuildFileFilters();
    const wxString extensions[] = {"jpg", "xpm", "pgm", "avi", "divx", "mkv", "wav", "doc", "pdf", "cvk"};
    const double ms = MedianMs([&] {
        int hits = 0;
        for (int i = 0; i < 100000; ++i) {
            const wxString& ext = extensions[i % 10];
            hits += (i & 1) ? IsGraphicFile(ext) : IsVideoFile(ext);
        }
        g_sink = hits;
    });
    std::printf("100,000 kind tests: %.2f ms (limit 10) %s\n", ms, benchverdict::AtMost(ms, 10.0));
    return ms <= 10.0;
}

// A step of work the caller's loop does between progress reports.
void Work(int i)
{
    int v = i;
    for (int k = 0; k < 200; ++k)
        v = v * 31 + k;
    g_sink = v;
}

bool ProgressSteps()
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    frame->Show();
    wxTheApp->SetTopWindow(frame);
    const double bare = MedianMs([] {
        for (int i = 0; i < 10000; ++i)
            Work(i);
    });
    const double withProgress = MedianMs([] {
        CProgress progress("Bench", 63001, true);
        for (int i = 0; i < 10000 && progress.CanContinue(); ++i) {
            Work(i);
            progress.SetProgress(i + 1, 10000);
        }
    });
    const double added = withProgress - bare;
    std::printf("10,000 progress steps add: %.2f ms (limit 50; loop alone %.2f ms) %s\n", added, bare,
                benchverdict::AtMost(added, 50.0));
    wxTheApp->SetTopWindow(nullptr);
    frame->Destroy();
    return added <= 50.0;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {&KindTests, &ProgressSteps});
}
