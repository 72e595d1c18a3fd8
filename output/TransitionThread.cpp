#include "output/TransitionThread.h"

// Where the renderers draw: the thread's client frame, handed to the window after each
// paint.
class CGDIThread::Output : public ITransitionOutput {
public:
    explicit Output(CGDIThread& owner) : m_owner(owner) {}

    void Paint(const CRgbaPicture& picture, const TransitionRect& dst, const TransitionRect& clip,
               bool shownEach) override
    {
        // Not one frame of a dissolve or crossfade is skipped: a new frame replaces one of
        // those only once the window has presented it. The thread draws the next frame
        // while the window still waits to show the last one, so each frame has a whole
        // display period to be drawn in.
        m_owner.WaitForPendingFrame();
        {
            std::lock_guard lock(m_owner.m_frameMutex);
            m_owner.m_surface.Paint(picture, dst, clip);
            ++m_owner.m_frameSequence;
            if (shownEach && m_owner.m_window)
                m_owner.m_pendingSequence = m_owner.m_frameSequence;
        }
        if (m_owner.m_window)
            m_owner.m_window->TransitionFrameReady();
    }

    void Sleep(int ms) override
    {
        if (m_owner.m_sleeper)
            m_owner.m_sleeper(ms);
        else if (ms <= 0)
            std::this_thread::yield(); // a step without delay still gives up its time slice
        else
            m_owner.m_stop.WaitFor(ms);
    }

private:
    CGDIThread& m_owner;
};

namespace {

CRgbaPicture CopyUnder(const CRgbaPicture& picture, std::mutex& lock)
{
    std::lock_guard guard(lock);
    return picture;
}

} // namespace

CGDIThread::CGDIThread(ITransitionWindow* window, CRgbaPicture next, const CRgbaPicture& shown,
                       std::mutex& pictureLock, int clientWidth, int clientHeight, const TransitionRect& rect,
                       int code, int grain, int delay)
    : CGDIThread(window, std::move(next), CopyUnder(shown, pictureLock), clientWidth, clientHeight, rect, code, grain,
                 delay)
{
}

CGDIThread::CGDIThread(ITransitionWindow* window, CRgbaPicture next, CRgbaPicture shown, int clientWidth,
                       int clientHeight, const TransitionRect& rect, int code, int grain, int delay)
    : m_window(window), m_to(std::move(next)), m_from(std::move(shown)), m_rect(rect), m_code(code), m_grain(grain),
      m_delay(delay), m_surface(0, 0), m_clientWidth(clientWidth), m_clientHeight(clientHeight)
{
    // The status callback's 1 ms yield also ends at once on a stop.
    m_paint.Sleeper = [this](int ms) {
        if (m_sleeper)
            m_sleeper(ms);
        else
            m_stop.WaitFor(ms);
    };
}

CGDIThread::~CGDIThread()
{
    Stop();
}

void CGDIThread::Resume()
{
    if (m_thread.joinable() || HasEnded())
        return;
    m_thread = std::thread([this] { Run(); });
}

void CGDIThread::Stop()
{
    m_stop.Set();
    m_paint.Abort = true;
    {
        std::lock_guard lock(m_frameMutex);
    }
    m_presented.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool CGDIThread::IsRunning() const
{
    return m_thread.joinable() && !HasEnded();
}

bool CGDIThread::HasEnded() const
{
    std::lock_guard lock(m_frameMutex);
    return m_ended;
}

void CGDIThread::MakeFirstFrame() const
{
    if (m_firstFrameMade)
        return;
    m_firstFrameMade = true;
    // The old picture in its rectangle, black around it. An old picture that fills the
    // whole client area is simply copied: the same pixels without first blackening 8 MB
    // that the copy overwrites.
    const TransitionRect client{0, 0, m_clientWidth, m_clientHeight};
    if (m_rect == client && m_from.GetWidth() == m_clientWidth && m_from.GetHeight() == m_clientHeight) {
        m_surface.Picture() = m_from;
    } else {
        m_surface.Picture().Create(m_clientWidth, m_clientHeight, 0, 0, 0);
        m_surface.Paint(m_from, m_rect, m_rect);
    }
}

bool CGDIThread::CopyFrame(CRgbaPicture& frame, uint64_t* sequence) const
{
    return VisitFrame([&frame](const CRgbaPicture& newest) { frame = newest; }, sequence);
}

bool CGDIThread::VisitFrame(const std::function<void(const CRgbaPicture&)>& visit, uint64_t* sequence) const
{
    std::lock_guard lock(m_frameMutex);
    MakeFirstFrame();
    if (!m_surface.Picture().IsOk())
        return false;
    visit(m_surface.Picture());
    if (sequence)
        *sequence = m_frameSequence;
    return true;
}

void CGDIThread::FramePresented(uint64_t sequence)
{
    {
        std::lock_guard lock(m_frameMutex);
        if (sequence > m_presentedSequence)
            m_presentedSequence = sequence;
    }
    m_presented.notify_all();
}

void CGDIThread::WaitForPendingFrame()
{
    std::unique_lock lock(m_frameMutex);
    m_presented.wait(lock, [&] { return m_presentedSequence >= m_pendingSequence || m_stop.IsSet(); });
}

void CGDIThread::Run()
{
    Output output(*this);
    {
        // Made here rather than when the transition starts, so the window's fire goes on
        // meanwhile; the renderers change the old picture only after this.
        std::lock_guard lock(m_frameMutex);
        MakeFirstFrame();
    }
    {
        std::mutex* drawing = m_window ? &m_window->GetDrawingLock() : nullptr;
        std::unique_lock<std::mutex> lock;
        if (drawing)
            lock = std::unique_lock(*drawing);
        if (IsBuiltInTransition(m_code)) {
            RenderBuiltInTransition(m_code, output, m_stop, m_from, m_to, m_rect, m_grain, m_delay);
        } else {
            const PaintEffectParameters p = GetPaintEffectParameters(m_code, m_grain, m_delay);
            // Its last step paints the new picture; an aborted one is left to the redraw.
            RunPaintEffect(m_code, output, m_paint, m_from, m_to, m_rect, p.grain, p.delay, m_seed);
        }
        // The last dissolve frame is on the screen before the window takes over again.
        WaitForPendingFrame();
    }
    {
        std::lock_guard lock(m_frameMutex);
        m_ended = true;
    }
    if (m_window)
        m_window->TransitionEnded();
}
