// Picture transitions at full HD through the transition thread, presented by a stand-in
// for the output's presenter that wakes at 60 Hz like a display: the dissolve with grain 0
// (36 blends) and the soft wipe left to right. Prints, for each, the frames presented,
// the frames lost (none may be for the dissolve), the longest interval between two new
// frames on the display (a display shows a frame at its refresh instant, so the interval is
// counted between the refresh instants that found a new picture; how late this stand-in woke
// up for a refresh is printed apart), the display frames that found no new picture while
// the transition ran, the time to draw
// one frame and the CPU the process used. A wipe steps faster than the display: its
// steps between two display frames are not shown, by design.
// Run pinned to two cores: taskset -c 0,1 ./TransitionBench
#include "output/TransitionThread.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

CRgbaPicture Gradient(int w, int h, int seed)
{
    CRgbaPicture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = p.Pixel(x, y);
            px[0] = uint8_t(x + seed);
            px[1] = uint8_t(y * 3 + seed);
            px[2] = uint8_t((x ^ y) + seed);
        }
    return p;
}

class Presenter : public ITransitionWindow {
public:
    std::mutex& GetDrawingLock() override { return m_drawing; }
    void TransitionFrameReady() override
    {
        const auto now = Clock::now();
        std::lock_guard lock(m_mutex);
        if (m_acknowledged != Clock::time_point())
            drawMs.push_back(std::chrono::duration<double, std::milli>(now - m_acknowledged).count());
        ++ready;
    }
    void TransitionEnded() override { ended = true; }

    // The display: every 16.67 ms it shows the newest frame and says so.
    void Run(CGDIThread& thread)
    {
        const auto period = std::chrono::microseconds(16667);
        auto next = Clock::now();
        uint64_t last = 0;
        uint64_t pendingEmpty = 0;
        Clock::time_point lastNew = Clock::now();
        CRgbaPicture frame;
        while (!ended) {
            next += period;
            std::this_thread::sleep_until(next);
            worstWakeMs = std::max(worstWakeMs, std::chrono::duration<double, std::milli>(Clock::now() - next).count());
            uint64_t sequence = 0;
            if (!thread.CopyFrame(frame, &sequence) || sequence == last) {
                // A display frame without a new picture: the transition stalled a frame,
                // unless it had already drawn its last one.
                if (last)
                    ++pendingEmpty;
                continue;
            }
            if (last) {
                lost += sequence - last - 1;
                worstGapMs = std::max(worstGapMs, std::chrono::duration<double, std::milli>(next - lastNew).count());
                emptyTicks += pendingEmpty;
            }
            pendingEmpty = 0;
            lastNew = next;
            last = sequence;
            ++presented;
            {
                std::lock_guard lock(m_mutex);
                m_acknowledged = Clock::now();
            }
            thread.FramePresented(sequence);
        }
        // The last frame the thread drew, if the display had not shown it yet.
        uint64_t sequence = 0;
        if (thread.CopyFrame(frame, &sequence) && sequence != last) {
            lost += sequence - last - 1;
            ++presented;
        }
    }

    std::atomic<bool> ended{false};
    uint64_t ready = 0;
    uint64_t presented = 0;
    uint64_t lost = 0;
    uint64_t emptyTicks = 0;
    double worstGapMs = 0;
    double worstWakeMs = 0;
    std::vector<double> drawMs;

private:
    std::mutex m_drawing;
    std::mutex m_mutex;
    Clock::time_point m_acknowledged;
};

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
                "draw per frame median %6.2f ms worst %6.2f ms  per step %.3f ms  %.2f s, CPU %.0f %%\n",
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
