#include "output/TransitionThread.h"

#include <vector>

// Where the renderers draw: the thread's client frame, handed to the window after each
// paint.
class CGDIThread::Output : public ITransitionOutput {
public:
    explicit Output(CGDIThread& owner) : m_owner(owner) {}

    void Paint(const CRgbaPicture& picture, const TransitionRect& dst, const TransitionRect& clip,
               bool shownEach) override
    {
        // The renderers begin with the old picture in its rectangle, which the thread's first
        // frame holds already and the window shows: no copy, and no wait for the window to
        // present the same pixels again before the first change is drawn.
        if (!m_painted++ && &picture == &m_owner.m_from && dst == m_owner.m_rect && clip == m_owner.m_rect) {
            m_skippedOld = true;
            return;
        }
        // Not one frame of a dissolve or crossfade is skipped: a new frame replaces one of
        // those only once the window has presented it. The thread draws the next frame
        // while the window still waits to show the last one, so each frame has a whole
        // display period to be drawn in.
        m_owner.WaitForPendingFrame();
        {
            std::lock_guard lock(m_owner.m_frameMutex);
            m_owner.MakeFirstFrame();
            m_owner.m_surface.Paint(picture, dst, clip);
            ++m_owner.m_frameSequence;
            if (shownEach && m_owner.m_window)
                m_owner.m_pendingSequence = m_owner.m_frameSequence;
        }
        Presented();
    }

    void PaintFrame(CRgbaPicture& frame, const TransitionRect& dst, const TransitionRect& clip,
                    bool shownEach) override
    {
        // A frame that fills the whole client frame is swapped in rather than copied: the
        // renderer writes every pixel of what it gets back before its next paint.
        const TransitionRect client{0, 0, m_owner.m_clientWidth, m_owner.m_clientHeight};
        if (!m_painted || dst != client || clip != client || frame.GetWidth() != m_owner.m_clientWidth ||
            frame.GetHeight() != m_owner.m_clientHeight) {
            Paint(frame, dst, clip, shownEach);
            return;
        }
        ++m_painted;
        m_owner.WaitForPendingFrame();
        {
            std::lock_guard lock(m_owner.m_frameMutex);
            CRgbaPicture& surface = m_owner.m_surface.Picture();
            if (!m_owner.m_firstFrameMade) {
                // No paint asked for the old picture meanwhile: the first change is the
                // first frame, and the old picture was never copied. The renderer makes
                // its next frame anew, while the window paints this one.
                m_owner.m_firstFrameMade = true;
                surface = std::move(frame);
                frame = CRgbaPicture();
            } else if (surface.GetWidth() == frame.GetWidth() && surface.GetHeight() == frame.GetHeight()) {
                std::swap(surface, frame);
            } else {
                surface = frame;
            }
            ++m_owner.m_frameSequence;
            if (shownEach && m_owner.m_window)
                m_owner.m_pendingSequence = m_owner.m_frameSequence;
        }
        Presented();
    }

    void Sleep(int ms) override
    {
        if (m_owner.m_sleeper)
            m_owner.m_sleeper(ms);
        else if (m_skippedOld && m_painted == 1)
            return; // the pause before the first change: the window shows the old picture already,
                    // and on busy cores a wake-up from a timed wait can take several milliseconds
        else if (ms <= 0)
            std::this_thread::yield(); // a step without delay still gives up its time slice
        else
            m_owner.m_stop.WaitFor(ms);
    }

private:
    // The frame is drawn: the window hears of it.
    void Presented()
    {
        m_owner.m_drawn.notify_all();
        if (m_owner.m_window)
            m_owner.m_window->TransitionFrameReady();
    }

    CGDIThread& m_owner;
    int m_painted = 0;
    bool m_skippedOld = false;
};

namespace {

// Transitions run on threads kept for the process's life: as many as ever ran transitions
// at the same time (one per output window). A thread keeps its heap arena, so the
// full-screen pictures a transition makes and frees serve the next transition on that
// thread without faulting in their 2,000 pages each again. A new thread for each
// transition was handed another arena each time once the program had many threads (the C
// library then shares its arenas out in turn), so each transition paid for 16 MB of fresh
// pages, first of all while it made its first frame under the frame lock the window's
// paint waits on.
class CKeptThreads {
public:
    static CKeptThreads& Get()
    {
        // Never destroyed: its threads wait for work until the process ends.
        static CKeptThreads& threads = *new CKeptThreads;
        return threads;
    }

    // Runs the job on the first idle kept thread, or on a new one when all are busy; the
    // thread is idle again before finished is fulfilled, so a transition started after
    // the one before ended runs on the same thread.
    void Post(std::function<void()> job, std::shared_ptr<std::promise<void>> finished)
    {
        std::lock_guard lock(m_mutex);
        for (const auto& worker : m_workers)
            if (!worker->busy) {
                Give(*worker, std::move(job), std::move(finished));
                worker->wake.notify_one();
                return;
            }
        auto worker = std::make_unique<Worker>();
        Give(*worker, std::move(job), std::move(finished));
        std::thread([this, kept = worker.get()] { Serve(*kept); }).detach();
        m_workers.push_back(std::move(worker));
    }

private:
    struct Worker {
        bool busy = false;
        std::function<void()> job;
        std::shared_ptr<std::promise<void>> finished;
        std::condition_variable wake;
    };

    static void Give(Worker& worker, std::function<void()> job, std::shared_ptr<std::promise<void>> finished)
    {
        worker.busy = true;
        worker.job = std::move(job);
        worker.finished = std::move(finished);
    }

    void Serve(Worker& worker)
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            worker.wake.wait(lock, [&] { return bool(worker.job); });
            std::function<void()> job = std::move(worker.job);
            std::shared_ptr<std::promise<void>> finished = std::move(worker.finished);
            worker.job = nullptr;
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
            worker.busy = false;
            finished->set_value();
        }
    }

    std::mutex m_mutex;
    std::vector<std::unique_ptr<Worker>> m_workers;
};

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

std::future<void> CGDIThread::PrepareKeptThread(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> idle = finished->get_future();
    CKeptThreads::Get().Post(
        [width, height] {
            CRgbaPicture first(width, height);
            CRgbaPicture kept(width, height);
        },
        std::move(finished));
    return idle;
}

void CGDIThread::Resume()
{
    if (m_started || HasEnded())
        return;
    m_started = true;
    auto finished = std::make_shared<std::promise<void>>();
    m_finished = finished->get_future();
    CKeptThreads::Get().Post([this] { Run(); }, std::move(finished));
}

void CGDIThread::Stop()
{
    m_stop.Set();
    m_paint.Abort = true;
    {
        std::lock_guard lock(m_frameMutex);
    }
    m_presented.notify_all();
    m_drawn.notify_all();
    if (m_finished.valid())
        m_finished.wait();
}

bool CGDIThread::IsRunning() const
{
    return m_started && !HasEnded();
}

bool CGDIThread::HasEnded() const
{
    std::lock_guard lock(m_frameMutex);
    return m_ended;
}

CRgbaPicture CGDIThread::FirstFrame() const
{
    // The old picture in its rectangle, black around it. An old picture that fills the
    // whole client area is simply copied: the same pixels without first blackening 8 MB
    // that the copy overwrites.
    const TransitionRect client{0, 0, m_clientWidth, m_clientHeight};
    if (m_rect == client && m_from.GetWidth() == m_clientWidth && m_from.GetHeight() == m_clientHeight)
        return m_from;
    CTransitionSurface surface(m_clientWidth, m_clientHeight);
    surface.Paint(m_from, m_rect, m_rect);
    return std::move(surface.Picture());
}

void CGDIThread::MakeFirstFrame(CRgbaPicture* made) const
{
    if (m_firstFrameMade)
        return;
    m_firstFrameMade = true;
    m_surface.Picture() = made ? std::move(*made) : FirstFrame();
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

bool CGDIThread::WaitForFirstFrame(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_frameMutex);
    m_drawn.wait_for(lock, limit, [&] { return m_frameSequence > 0 || m_ended || m_stop.IsSet(); });
    return m_frameSequence > 0 && !m_stop.IsSet();
}

void CGDIThread::WaitForPendingFrame()
{
    std::unique_lock lock(m_frameMutex);
    m_presented.wait(lock, [&] { return m_presentedSequence >= m_pendingSequence || m_stop.IsSet(); });
}

void CGDIThread::Run()
{
    Output output(*this);
    // A renderer that changes the old picture does so only after this. One that leaves it
    // as it is over the whole client frame has its first change taken for the first frame
    // when no paint asked for one before: the old picture is then never copied.
    const TransitionRect client{0, 0, m_clientWidth, m_clientHeight};
    const bool firstFrameOnDemand = IsBuiltInTransition(m_code) && LeavesOldPicture(m_code) && m_rect == client &&
                                    m_from.GetWidth() == m_clientWidth && m_from.GetHeight() == m_clientHeight;
    if (!firstFrameOnDemand) {
        // Made here rather than when the transition starts, so the window's fire goes on
        // meanwhile, and outside the frame lock, so a paint meanwhile does not wait for a
        // full-screen picture to be copied (it makes the frame itself if it comes first).
        CRgbaPicture first = FirstFrame();
        std::lock_guard lock(m_frameMutex);
        MakeFirstFrame(&first);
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
    m_drawn.notify_all();
    if (m_window)
        m_window->TransitionEnded();
}
