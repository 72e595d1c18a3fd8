// The live output's side of a picture transition: starts the transition thread for a
// window, asks the window for a paint whenever the thread drew a frame, hands the
// window the newest frame to paint (the window paints it without the drawing lock,
// which the thread holds) and tells the thread once it is on the screen. At the end the
// screen copy is disabled, and the window redraws and hears of the end.
#pragma once

#include "output/TransitionThread.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

class wxWindow;

class CWindowTransition : public ITransitionWindow {
public:
    CWindowTransition(wxWindow* window, std::mutex& drawingLock);
    ~CWindowTransition() override;

    // Stops a running transition (it ends early and the window redraws), then starts the
    // new one from the shown to the next picture. rect: the picture rectangle in the
    // window's client area.
    void Start(CRgbaPicture next, const CRgbaPicture& shown, std::mutex& pictureLock,
               const TransitionRect& rect, int code, int grain, int delay);
    // The same with the shown picture handed over.
    void Start(CRgbaPicture next, CRgbaPicture shown, const TransitionRect& rect, int code, int grain, int delay);
    // Waits at most limit for the running transition's first change and paints it at
    // once, ahead of the other windows' redraws that the same fire asked for; nothing
    // when there is no transition or it drew nothing in time (its frames then come by
    // the paint requests as usual).
    void PresentFirstFrame(std::chrono::milliseconds limit);
    // Stops and forgets the running transition; nothing when there is none.
    void Stop();
    bool IsRunning() const;
    CGDIThread* GetThread() const { return m_thread.get(); }
    // Called on the window's thread after a transition ended and the window redrew.
    void SetEndedHandler(std::function<void()> handler) { m_onEnded = std::move(handler); }

    // The window's paint: the newest frame of a running (or just ended, not yet
    // redrawn) transition, the picture rectangle's size; false when there is none. Call
    // Presented after drawing it.
    bool TakeFrame(CRgbaPicture& frame, uint64_t* sequence = nullptr);
    // The same without a copy of the frame: visit reads it in place.
    bool TakeFrame(const std::function<void(const CRgbaPicture&)>& visit);
    void Presented();

    std::mutex& GetDrawingLock() override { return m_drawing; }
    void TransitionFrameReady() override;
    void TransitionEnded() override;

private:
    // The paint of the newest frame, on the window's thread.
    static int PaintFrameSource(void* self);

    wxWindow* m_window;
    std::mutex& m_drawing;
    std::unique_ptr<CGDIThread> m_thread;
    uint64_t m_taken = 0;
    std::atomic<bool> m_refreshQueued{false};
    // The main loop's source that paints the newest frame; 0 when none is waiting.
    std::mutex m_sourceLock;
    unsigned m_frameSource = 0;
    std::atomic<bool> m_ended{false};
    std::function<void()> m_onEnded;
};
