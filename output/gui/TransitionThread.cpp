#include "output/gui/TransitionThread.h"

#include "output/ScreenCopyThread.h"

#include <wx/window.h>

CWindowTransition::CWindowTransition(wxWindow* window, std::mutex& drawingLock)
    : m_window(window), m_drawing(drawingLock)
{
}

CWindowTransition::~CWindowTransition()
{
    Stop();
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
    const wxSize client = m_window->GetClientSize();
    m_ended = false;
    m_taken = 0;
    m_thread = std::make_unique<CGDIThread>(this, std::move(next), std::move(shown), client.x, client.y, rect, code,
                                            grain, delay);
    m_thread->Resume();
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
    // newest frame.
    if (m_refreshQueued.exchange(true))
        return;
    wxWindow* window = m_window;
    window->CallAfter([this, window] {
        // A window that is not on the screen gets no paint; its frames count as shown,
        // else a dissolve would wait for it forever with the drawing lock held.
        if (!window->IsShownOnScreen()) {
            if (TakeFrame([](const CRgbaPicture&) {}))
                Presented();
            return;
        }
        window->Refresh(false);
    });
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
