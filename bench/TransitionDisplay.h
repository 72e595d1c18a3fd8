// A stand-in for the live output's presenter that wakes at 60 Hz like a display and shows
// the transition thread's newest frame, counting what a viewer would see: frames presented
// and lost, display frames without a new picture while the transition ran, the longest
// interval between refresh instants that found a new picture, how late the stand-in woke.
#pragma once

#include "output/TransitionThread.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace transitiondisplay {

using Clock = std::chrono::steady_clock;

inline double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

inline CRgbaPicture Gradient(int w, int h, int seed)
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
        CRgbaPicture own;
        CRgbaPicture& frame = surface ? *surface : own;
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

    // Where the display copies each frame: a window's paint surface, which outlives a
    // transition; by default a new picture for each transition.
    CRgbaPicture* surface = nullptr;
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

} // namespace transitiondisplay
