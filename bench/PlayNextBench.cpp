// Stepping a script live (run under xvfb-run): PlayNext on a 2,000-cue script (sections,
// 12-page lyric cues) through the real fire manager and firing entry, with the live output
// window made and connected as the program connects it. Each press is timed up to the
// moment the firing entry calls into the output's composition, which is left out. Limits:
// median 0.1 ms, 99th percentile 0.5 ms. Reported besides: the same presses with the
// output composing every cue in between, and BuildCueList alone.
#include "bench/OutputBenchSetup.h"
#include "bench/WindowBenchMain.h"

#include "app/FiringEntry.h"
#include "app/gui/WiringLayers.h"
#include "app/gui/WiringOutput.h"
#include "firing/CueFireManager.h"
#include "model/LyricItem.h"

#include "firing/tests/FiringFakes.h"

#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kMedianLimitMs = 0.1;
constexpr double kP99LimitMs = 0.5;
constexpr int kPresses = 5000;
constexpr int kComposedPresses = 600;

double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// The live output on one 1280 x 720 display, connected to the firing entry and the fire
// managers' host as the program connects them.
bool MakeOutput()
{
    return outputbench::SetUpOutput({outputbench::Display(0, 0, 1280, 720, true)}, 0, 1,
                                    [](CMonitorConfigHooks& hooks) {
                                        AddOutputWindows(hooks);
                                        InstallLayerConnections();
                                    });
}

void BuildScript(firingtest::Script& script)
{
    int32_t uid = 1;
    for (int i = 0; i < 2000;) {
        if (i % 20 == 0) {
            CSectionItem* section = script.Section(uid++);
            ++i;
            for (int c = 0; c < 3; ++c, ++i)
                script.Text(uid++, 1, false, section);
        } else if (i % 4 == 0) {
            auto lyric = std::make_unique<CLyricItem>();
            lyric->UniqueNumber = uid++;
            lyric->Slides.RemoveAll();
            for (int page = 0; page < 12; ++page)
                lyric->Slides.Add(CVerse(SlideVerse));
            script.Add(std::move(lyric));
            ++i;
        } else {
            script.Text(uid++, 1);
            ++i;
        }
    }
}

// Presses Play Next `presses` times and times each press up to the firing entry's call
// into the output; with `compose` the call goes on into the output, which composes the
// cue before the next press (untimed).
std::vector<double> Presses(firingtest::Script& script, int presses, bool compose)
{
    CFiringEntryHooks& entry = GetFiringEntry().Hooks();
    auto show = entry.showItem;
    Clock::time_point reached;
    int calls = 0;
    entry.showItem = [&](CMainItem* item, int source, wxEvtHandler* window, uint32_t flags, int mode, int origin) {
        reached = Clock::now();
        ++calls;
        return !compose || (show && show(item, source, window, flags, mode, origin));
    };
    std::vector<double> steps;
    {
        CCueFireManager manager(&script.doc);
        for (int i = 0; i < presses; ++i) {
            const int before = calls;
            const auto start = Clock::now();
            manager.PlayNext();
            if (calls != before)
                steps.push_back(std::chrono::duration<double, std::milli>(reached - start).count());
            if (compose && i % 25 == 0)
                outputbench::Settle(3);
        }
    }
    entry.showItem = show;
    GetFiringEntry().StopAndClearOutput();
    outputbench::Settle(3);
    return steps;
}

bool Benchmarks()
{
    delete wxLog::SetActiveTarget(new wxLogStderr);
    if (!MakeOutput()) {
        std::fprintf(stderr, "The output window was not made.\n");
        return false;
    }
    SetFiringHost(&GetAppFiringHost());
    firingtest::Script script;
    BuildScript(script);

    const std::vector<double> steps = Presses(script, kPresses, false);
    const std::vector<double> composed = Presses(script, kComposedPresses, true);
    std::vector<double> builds;
    {
        CCueFireManager manager(&script.doc);
        for (int i = 0; i < 50; ++i) {
            const auto start = Clock::now();
            manager.BuildCueList(&script.doc.Cues, true, -1);
            builds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    SetFiringHost(nullptr);
    TheOutputWindows().DestroyWindows();

    if (steps.empty() || composed.empty()) {
        std::fprintf(stderr, "Nothing reached the output.\n");
        return false;
    }
    const double median = Percentile(steps, 0.5), p99 = Percentile(steps, 0.99);
    const bool ok = median <= kMedianLimitMs && p99 <= kP99LimitMs;
    std::printf("PlayNext on 2,000 cues up to the live output's composition (%zu presses): median %.4f ms "
                "(limit %.1f), 99th percentile %.4f ms (limit %.1f) %s\n",
                steps.size(), median, kMedianLimitMs, p99, kP99LimitMs, benchverdict::Verdict(ok));
    // The output's composition between the presses leaves the caches cold for the walk of
    // the script's cues; reported, not limited.
    std::printf("the same with the output composing every cue between presses (%zu presses): median %.4f ms, "
                "99th percentile %.4f ms\n",
                composed.size(), Percentile(composed, 0.5), Percentile(composed, 0.99));
    std::printf("BuildCueList alone: median %.4f ms\n", Percentile(builds, 0.5));
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {&Benchmarks});
}
