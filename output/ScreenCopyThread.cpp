/*
 * Copies a picture from a source on a background thread, crops it and queues it as an event to a
 * target, pausing after each pass. m_mutex guards the flags and the counter; m_passMutex is held
 * for a whole pass and guards the target, source and area. A pass takes m_mutex while holding
 * m_passMutex, so the two must not be taken in the opposite order.
 */
#include "output/ScreenCopyThread.h"

#include <algorithm>
#include <chrono>
#include <cstring>

wxDEFINE_EVENT(EVT_SCREEN_COPY, wxThreadEvent);

CScreenCopyThread::~CScreenCopyThread()
{
    Quit();
}

bool CScreenCopyThread::Start()
{
    std::lock_guard lock(m_mutex);
    if (m_thread.joinable())
        return true;
    m_quit = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CScreenCopyThread::Quit()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    // Joined without m_mutex, which Run needs to see the flag; a pass under way finishes first.
    if (m_thread.joinable())
        m_thread.join();
}

void CScreenCopyThread::SetTarget(wxEvtHandler* target, std::mutex* drawingLock, FrameSource source,
                                  ScreenCopyArea area)
{
    // Waits for a pass under way, so the caller must not hold the drawing lock, which that pass
    // may itself be waiting for.
    std::lock_guard pass(m_passMutex);
    m_target = target;
    m_drawingLock = drawingLock;
    m_source = std::move(source);
    m_area = area;
}

void CScreenCopyThread::Enable()
{
    {
        std::lock_guard lock(m_mutex);
        m_enabled = true;
    }
    m_wake.notify_all();
}

void CScreenCopyThread::Disable()
{
    std::lock_guard lock(m_mutex);
    m_enabled = false;
}

void CScreenCopyThread::WaitForPass()
{
    // Disable does not wait. Calling it first and then this ensures that no pass is still using
    // the source or target, and later ones stop at the enabled check.
    std::lock_guard pass(m_passMutex);
}

bool CScreenCopyThread::IsEnabled() const
{
    std::lock_guard lock(m_mutex);
    return m_enabled;
}

uint64_t CScreenCopyThread::GetCopyCount() const
{
    std::lock_guard lock(m_mutex);
    return m_copies;
}

namespace {
CRgbaPicture Crop(const CRgbaPicture& frame, const ScreenCopyArea& area)
{
    if (area.IsEmpty())
        return frame;
    // The lower bound l keeps the width from going negative: in a frame 100 wide, 80 to 150
    // becomes 80 to 100, and 120 to 150 becomes empty.
    const int l = std::clamp(area.left, 0, frame.GetWidth()), r = std::clamp(area.right, l, frame.GetWidth());
    const int t = std::clamp(area.top, 0, frame.GetHeight()), b = std::clamp(area.bottom, t, frame.GetHeight());
    CRgbaPicture out(r - l, b - t);
    for (int y = t; y < b && out.IsOk(); ++y)
        std::memcpy(out.Row(y - t), frame.Pixel(l, y), size_t(r - l) * 4);
    return out;
}
} // namespace

void CScreenCopyThread::Run()
{
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || m_enabled; });
            if (m_quit)
                return;
        }
        {
            std::lock_guard pass(m_passMutex);
            // Disabled while this pass waited for its turn: the pictures may be going.
            if (!IsEnabled())
                continue;
            if (m_target && m_source) {
                auto copy = std::make_shared<CRgbaPicture>();
                {
                    // Stays empty without a drawing lock; otherwise held just while the source
                    // delivers, not during the crop.
                    std::unique_lock<std::mutex> drawing;
                    if (m_drawingLock)
                        drawing = std::unique_lock(*m_drawingLock);
                    *copy = m_source();
                }
                *copy = Crop(*copy, m_area);
                if (copy->IsOk()) {
                    auto* event = new wxThreadEvent(EVT_SCREEN_COPY);
                    // The shared pointer hands over the picture without copying its pixels;
                    // wxQueueEvent then owns the event.
                    event->SetPayload(std::shared_ptr<const CRgbaPicture>(std::move(copy)));
                    wxQueueEvent(m_target, event);
                    std::lock_guard lock(m_mutex);
                    ++m_copies;
                }
            }
        }
        // Only quitting cuts this pause short, so passes start at least 100 ms apart.
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_quit; }))
            return;
    }
}

CScreenCopyThread& GetScreenCopyThread()
{
    static CScreenCopyThread thread;
    return thread;
}
