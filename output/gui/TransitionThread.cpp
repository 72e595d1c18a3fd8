#include "output/gui/TransitionThread.h"

#include "output/ScreenCopyThread.h"

#include <wx/window.h>

#include <glib.h>

CWindowTransition::CWindowTransition(wxWindow* window, std::mutex& drawingLock)
    : m_window(window), m_drawing(drawingLock)
{
}

CWindowTransition::~CWindowTransition()
{
    Stop();
    // The thread is gone: no source comes after this one.
    std::lock_guard lock(m_sourceLock);
    if (m_frameSource)
        g_source_remove(m_frameSource);
}

void CWindowTransition::Start(CRgbaPicture next, const CRgbaPicture& shown, std::mutex& pictureLock,
                              const TransitionRect& rect, int code, int grain, int delay)
{
    CRgbaPicture copy;
    {
        std::lock_guard guard(pictureLock);
        copy = shown;
    }
    Start(std::move(next), std::move(copy), rect, code, grain, delay);
}

void CWindowTransition::Start(CRgbaPicture next, CRgbaPicture shown, const TransitionRect& rect, int code, int grain,
                              int delay)
{
    Stop();
    // The thread draws the picture rectangle alone: the window paints no other part of
    // a frame, and a frame of the whole client area had the black around the picture
    // made and each change copied into it, a pass over the frame each.
    const TransitionRect own{0, 0, rect.Width(), rect.Height()};
    m_ended = false;
    m_taken = 0;
    m_thread = std::make_unique<CGDIThread>(this, std::move(next), std::move(shown), own.right, own.bottom, own, code,
                                            grain, delay);
    m_thread->Resume();
}

void CWindowTransition::PresentFirstFrame(std::chrono::milliseconds limit)
{
    if (!m_thread || !m_window->IsShownOnScreen() || !m_thread->WaitForFirstFrame(limit))
        return;
    m_window->Refresh(false);
    m_window->Update();
}

void CWindowTransition::Stop()
{
    if (!m_thread)
        return;
    m_thread->Stop();
    m_thread.reset();
    m_window->Refresh(false);
}

bool CWindowTransition::IsRunning() const
{
    return m_thread && m_thread->IsRunning();
}

bool CWindowTransition::TakeFrame(CRgbaPicture& frame, uint64_t* taken)
{
    if (!TakeFrame([&frame](const CRgbaPicture& newest) { frame = newest; }))
        return false;
    if (taken)
        *taken = m_taken;
    return true;
}

bool CWindowTransition::TakeFrame(const std::function<void(const CRgbaPicture&)>& visit)
{
    m_refreshQueued = false;
    return m_thread && m_thread->VisitFrame(visit, &m_taken);
}

void CWindowTransition::Presented()
{
    if (m_thread)
        m_thread->FramePresented(m_taken);
}

void CWindowTransition::TransitionFrameReady()
{
    // Transition thread: one paint request at a time is enough, the paint takes the
    // newest frame. The request goes ahead of the toolkit's idle work, where a CallAfter
    // would wait behind every other window's redraw and the rest of the fire, and the
    // window paints at once rather than at its next frame-clock tick: the first change
    // reaches the screen as soon as the window's thread is free.
    if (m_refreshQueued.exchange(true))
        return;
    // A paint of the window's own took the last frame meanwhile while the request for it
    // still waits: that one paints the newest frame too.
    std::lock_guard lock(m_sourceLock);
    if (!m_frameSource)
        m_frameSource = g_idle_add_full(G_PRIORITY_DEFAULT, &CWindowTransition::PaintFrameSource, this, nullptr);
}

int CWindowTransition::PaintFrameSource(void* self)
{
    auto& transition = *static_cast<CWindowTransition*>(self);
    {
        std::lock_guard lock(transition.m_sourceLock);
        transition.m_frameSource = 0;
    }
    wxWindow* window = transition.m_window;
    // A window that is not on the screen gets no paint; its frames count as shown, else a
    // dissolve would wait for it forever with the drawing lock held.
    if (!window->IsShownOnScreen()) {
        if (transition.TakeFrame([](const CRgbaPicture&) {}))
            transition.Presented();
        return G_SOURCE_REMOVE;
    }
    window->Refresh(false);
    window->Update();
    return G_SOURCE_REMOVE;
}

void CWindowTransition::TransitionEnded()
{
    m_ended = true;
    GetScreenCopyThread().Disable();
    wxWindow* window = m_window;
    window->CallAfter([this, window] {
        window->Refresh(false);
        if (m_onEnded)
            m_onEnded();
    });
}
