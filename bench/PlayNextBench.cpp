// Stepping a script live: PlayNext on a 2,000-cue script (sections and 12-page cues)
// through the real fire manager and firing entry, up to the call into the output's
// composition (which is left out: the output hook only counts).
#include "app/FiringEntry.h"
#include "firing/CueFireManager.h"
#include "firing/tests/FiringFakes.h"

#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    firingtest::Script script;
    int32_t uid = 1;
    for (int i = 0; i < 2000;) {
        if (i % 20 == 0) {
            CSectionItem* section = script.Section(uid++);
            for (int c = 0; c < 3; ++c, ++i)
                script.Text(uid++, 1, false, section);
            ++i;
        } else {
            script.Text(uid++, (i % 4 == 0) ? 12 : 1);
            ++i;
        }
    }

    CFiringEntry& entry = GetFiringEntry();
    int shown = 0;
    entry.Hooks().showItem = [&shown](CMainItem*, int, wxEvtHandler*, uint32_t, int, int) {
        ++shown;
        return true;
    };
    SetFiringHost(&GetAppFiringHost());

    CCueFireManager manager(&script.doc);
    std::vector<double> steps;
    for (int i = 0; i < 5000; ++i) {
        const auto start = Clock::now();
        manager.PlayNext();
        steps.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::vector<double> builds;
    for (int i = 0; i < 50; ++i) {
        const auto start = Clock::now();
        manager.BuildCueList(&script.doc.Cues, true, -1);
        builds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    const double median = Percentile(steps, 0.5), p99 = Percentile(steps, 0.99);
    std::printf("PlayNext on 2,000 cues to the output's composition: median %.4f ms (limit 0.1), 99th percentile %.4f ms (limit 0.5); %d items shown\n",
                median, p99, shown);
    std::printf("BuildCueList alone: median %.3f ms\n", Percentile(builds, 0.5));
    SetFiringHost(nullptr);
    return median <= 0.1 && p99 <= 0.5 ? 0 : 1;
}
