// The transition thread: each picture transition of the live output runs on a thread of
// its own (threads are kept and serve later transitions, see TransitionThread.cpp). It
// draws the whole transition under the window's drawing lock into a frame of the
// window's client area; the window paints that frame on the user-interface thread (it
// cannot take the drawing lock meanwhile, the thread holds it). A dissolve or crossfade
// frame is handed over only once the window presented the one before, so none is lost,
// and is drawn while that one still waits for the screen; wipes and paint effects keep
// their own pace and the window shows their latest state.
// Every wait also wakes on the stop event, so Stop returns within one step.
#pragma once

#include "output/TransitionEffects.h"
#include "output/TransitionRenderers.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

// What the thread needs of its window.
class ITransitionWindow {
public:
    virtual ~ITransitionWindow() = default;
    // The drawing lock shared with the window's painting and the screen copy.
    virtual std::mutex& GetDrawingLock() = 0;
    // Transition thread: a new frame is ready (CGDIThread::CopyFrame); the window asks
    // for a paint and calls FramePresented once it is on the screen.
    virtual void TransitionFrameReady() = 0;
    // Transition thread, after the drawing lock was released: the window redraws itself
    // and the screen copy is disabled.
    virtual void TransitionEnded() = 0;
};

class CGDIThread {
public:
    // Copies the next picture, and the shown picture under the picture lock. client is
    // the size of the window's client area; rect the picture rectangle in it.
    CGDIThread(ITransitionWindow* window, CRgbaPicture next, const CRgbaPicture& shown, std::mutex& pictureLock,
               int clientWidth, int clientHeight, const TransitionRect& rect, int code, int grain, int delay);
    // The same with the shown picture handed over (nothing else holds it any more).
    CGDIThread(ITransitionWindow* window, CRgbaPicture next, CRgbaPicture shown, int clientWidth, int clientHeight,
               const TransitionRect& rect, int code, int grain, int delay);
    ~CGDIThread();
    CGDIThread(const CGDIThread&) = delete;
    CGDIThread& operator=(const CGDIThread&) = delete;

    // Starts the drawing (the window does so once its own work for the fire is done).
    void Resume();
    // Signals the stop event and the paint effect's abort, then waits for the thread.
    void Stop();
    bool IsRunning() const;
    bool HasEnded() const;

    // User-interface thread: copies the newest frame; false when there is none yet.
    bool CopyFrame(CRgbaPicture& frame, uint64_t* sequence = nullptr) const;
    // The same without the copy: visit reads the newest frame while the thread cannot
    // change it.
    bool VisitFrame(const std::function<void(const CRgbaPicture&)>& visit, uint64_t* sequence = nullptr) const;
    // User-interface thread: the frame handed over last is on the screen.
    void FramePresented(uint64_t sequence);
    // Waits at most limit for the first frame the transition drew (the first change
    // from the old picture); false when none came in time or the transition stopped or
    // ended without one.
    bool WaitForFirstFrame(std::chrono::milliseconds limit) const;

    // Makes a kept thread ahead of the first transition and has it make and let go the
    // pictures a transition of a picture of this size makes there (its frames), so that
    // their heap pages are the thread's already: the first transition after start
    // otherwise made the thread and faulted in 2 x 900 pages (1280 x 720) before its first
    // change. Returns at once (the future is
    // ready once that thread is idle again; none for an empty size); a transition started
    // meanwhile runs on a thread of its own, as when all are busy.
    static std::future<void> PrepareKeptThread(int width, int height);

    // Thread priorities have no meaning here; kept so the window's calls read as before.
    void SetThreadPriority(int) {}

    // Tests: how the thread sleeps (default: waits on the stop event); the seed of the
    // random effects.
    void SetSleeper(std::function<void(int ms)> sleeper) { m_sleeper = std::move(sleeper); }
    void SetSeed(uint32_t seed) { m_seed = seed; }
    int GetCode() const { return m_code; }
    int GetGrain() const { return m_grain; }

private:
    class Output;
    void Run();
    // Waits until the window presented the last frame that must be seen, or a stop.
    void WaitForPendingFrame();
    // The first frame, the old picture as the window shows it, made once by whoever needs
    // it first: the thread before it draws, or the window's first copy; made is the
    // frame the thread prepared beforehand, if any. The caller holds the frame mutex. A
    // dissolve over the whole client frame makes none beforehand: its first change is
    // taken as the first frame unless a paint came first.
    void MakeFirstFrame(CRgbaPicture* made = nullptr) const;
    // That frame, made from the old picture, which nothing changes until the first frame
    // was made (the dissolve never does): read without the frame mutex.
    CRgbaPicture FirstFrame() const;

    ITransitionWindow* m_window;
    CRgbaPicture m_to;
    CRgbaPicture m_from;
    TransitionRect m_rect;
    int m_code, m_grain, m_delay;
    uint32_t m_seed = 1;
    CTransitionStopEvent m_stop;
    CCallbackPaint m_paint;
    std::function<void(int)> m_sleeper;

    mutable std::mutex m_frameMutex;
    std::condition_variable m_presented;
    mutable std::condition_variable m_drawn;   // a frame was drawn, or the thread ended
    mutable CTransitionSurface m_surface;
    int m_clientWidth, m_clientHeight;
    mutable bool m_firstFrameMade = false;
    uint64_t m_frameSequence = 0;
    uint64_t m_presentedSequence = 0;
    uint64_t m_pendingSequence = 0;   // the last frame that must be presented
    bool m_ended = false;

    bool m_started = false;
    std::future<void> m_finished;   // ready once Run has returned
};
