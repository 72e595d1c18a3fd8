// Picture transitions at full HD through the transition thread, presented by a stand-in
// for the output's presenter that wakes at 60 Hz like a display: the dissolve with grain 0
// (36 blends) and the soft wipe left to right. Prints, for each, the frames presented,
// the frames lost (none may be for the dissolve), the longest interval between two new
// frames on the display (a display shows a frame at its refresh instant, so the interval is
// counted between the refresh instants that found a new picture; how late this stand-in woke
// up for a refresh is printed apart), the display frames that found no new picture while
// the transition ran, how long after a presentation the next frame was ready (a frame
// drawn while the last one waited for the display is ready at once) and the CPU the
// process used. A wipe steps faster than the display: its
// steps between two display frames are not shown, by design.
// Run pinned to two cores: taskset -c 0,1 ./TransitionBench
#include "bench/TransitionDisplay.h"
#include "output/TransitionThread.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using namespace transitiondisplay;

void Run(const char* name, int code, int grain, int delay)
{
    const int w = 1920, h = 1080;
    const CRgbaPicture from = Gradient(w, h, 0), to = Gradient(w, h, 97);
    std::mutex pictureLock;
    Presenter presenter;
    CGDIThread thread(&presenter, to, from, pictureLock, w, h, {0, 0, w, h}, code, grain, delay);
    const double cpu0 = CpuSeconds();
    const auto start = Clock::now();
    thread.Resume();
    presenter.Run(thread);
    thread.Stop();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = CpuSeconds() - cpu0;
    std::vector<double> draw = presenter.drawMs;
    std::sort(draw.begin(), draw.end());
    const double median = draw.empty() ? 0 : draw[draw.size() / 2];
    const double worst = draw.empty() ? 0 : draw.back();
    std::printf("%-24s drawn %5llu  presented %4llu  not shown %5llu  display frames without a new one %3llu  "
                "longest gap %5.2f ms (display stand-in woke up to %.2f ms late)  "
                "next frame ready after a presentation: median %6.2f ms worst %6.2f ms  per step %.3f ms  %.2f s, CPU %.0f %%\n",
                name, (unsigned long long)presenter.ready, (unsigned long long)presenter.presented,
                (unsigned long long)presenter.lost, (unsigned long long)presenter.emptyTicks, presenter.worstGapMs,
                presenter.worstWakeMs, median, worst,
                presenter.ready ? wall * 1000 / double(presenter.ready) : 0.0, wall, 100.0 * cpu / wall);
}

} // namespace

// The blends alone: the dissolve drawn into an output that only counts.
void BlendOnly()
{
    struct Counting : ITransitionOutput {
        void Paint(const CRgbaPicture&, const TransitionRect&, const TransitionRect&, bool) override { ++paints; }
        void Sleep(int) override {}
        int paints = 0;
    } output;
    CRgbaPicture from = Gradient(1920, 1080, 0);
    const CRgbaPicture to = Gradient(1920, 1080, 97);
    CTransitionStopEvent stop;
    const auto start = Clock::now();
    RenderBuiltInTransition(100000, output, stop, from, to, {0, 0, 1920, 1080}, 0, 0);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("dissolve blends alone     %d frames, %.2f ms a blend\n", output.paints, ms / 36);
}

int main()
{
    BlendOnly();
    Run("dissolve, grain 0", 100000, 0, 0);
    Run("soft wipe left to right", 100012, 13, 13);
    return 0;
}
