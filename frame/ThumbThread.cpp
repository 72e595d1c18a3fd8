/*
 * Runs one worker thread that turns queued cue snapshots into pictures and hands the answers to
 * the windows that asked. PostRequest queues a request under m_lock and wakes Run, which takes the
 * oldest one and lets Draw work on it with the lock released. Draw sends the answer as a deferred
 * call on m_replies, and there the window is looked up by serial. Start has to come before
 * PostRequest, because requests made without a running thread are dropped. AcceptThumbnailReply is
 * the receiving end and checks that the cue is still the one that was drawn.
 */
#include "frame/ThumbThread.h"

#include "frame/ReportViewCore.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"

#include <wx/log.h>
#include <wx/weakref.h>

#include <map>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

// One job, owned by the queue until Run takes it. It carries a serial instead of the window, so
// the worker thread never holds a window pointer.
struct CThumbThread::Request {
    std::unique_ptr<CItemSnapshot> snapshot;
    uint64_t serial = 0;   // 0: no window waits for the picture
    int width = 0;
    int height = 0;
    int slide = 0;
    std::unique_ptr<CThumbFileRequest> file;
};

namespace {

// The windows waiting for pictures, by request serial; touched on the user-interface
// thread only.
class ReplyTargets : public wxEvtHandler {
public:
    uint64_t Add(wxEvtHandler* window)
    {
        // Counting up before use makes the first serial 1, which keeps 0 free for requests nobody
        // waits for.
        const uint64_t serial = ++m_last;
        m_windows[serial] = window;
        return serial;
    }
    void Deliver(uint64_t serial, const CThumbnailReply& reply)
    {
        auto found = m_windows.find(serial);
        if (found == m_windows.end())
            return;
        wxEvtHandler* window = found->second.get();
        // The entry goes before the window is called: a serial is answered once, and a handler
        // that posts a new request can change the map freely.
        m_windows.erase(found);
        if (!window)
            return;
        wxThreadEvent event(EVT_THUMBNAIL_READY);
        event.SetPayload(reply);
        window->ProcessEvent(event);
    }
    void Forget(uint64_t serial) { m_windows.erase(serial); }
    bool HasWaitingReplies()
    {
        wxCriticalSectionLocker guard(m_pendingEventsLock);
        return m_pendingEvents && !m_pendingEvents->IsEmpty();
    }

private:
    uint64_t m_last = 0;
    std::map<uint64_t, wxWeakRef<wxEvtHandler>> m_windows;
};

// The cast holds because the constructor creates a ReplyTargets and nothing replaces it.
ReplyTargets& Targets(std::unique_ptr<wxEvtHandler>& handler)
{
    return static_cast<ReplyTargets&>(*handler);
}

} // namespace

CThumbThread::CThumbThread() : m_renderer(DrawThumbnailRequest), m_replies(std::make_unique<ReplyTargets>()) {}

CThumbThread::~CThumbThread()
{
    Stop();
}

void CThumbThread::SetRenderer(Renderer renderer)
{
    std::lock_guard guard(m_lock);
    m_renderer = renderer ? std::move(renderer) : Renderer(DrawThumbnailRequest);
}

void CThumbThread::Start()
{
    std::lock_guard guard(m_lock);
    if (m_thread.joinable())
        return;
    m_stopping = false;
    // The new thread blocks on m_lock in Run until Start returns, so m_threadId is set before a
    // drawing can be compared with it.
    m_thread = std::thread([this] { Run(); });
    m_threadId = m_thread.get_id();
}

void CThumbThread::Stop()
{
    std::deque<std::unique_ptr<Request>> dropped;
    std::thread thread;
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
        dropped.swap(m_queue);
        thread = std::move(m_thread);
    }
    m_wake.notify_all();
    // Joined without m_lock, since Run needs the lock to see m_stopping and Draw needs it to copy
    // the renderer. A drawing under way is finished first.
    if (thread.joinable())
        thread.join();
    for (const auto& request : dropped)
        if (request->serial)
            Targets(m_replies).Forget(request->serial);
    // Answers already posted still reach their windows through the event loop.
}

bool CThumbThread::IsRunning() const
{
    std::lock_guard guard(m_lock);
    return m_thread.joinable() && !m_stopping;
}

size_t CThumbThread::GetWaitingCount() const
{
    std::lock_guard guard(m_lock);
    return m_queue.size();
}

void CThumbThread::PostRequest(std::unique_ptr<CItemSnapshot> snapshot, wxEvtHandler* window, int width, int height,
                               int slide, std::unique_ptr<CThumbFileRequest> file)
{
    if (!snapshot)
        return;
    // Declared outside the locked block, so a refused request is freed after the lock is released.
    auto request = std::make_unique<Request>();
    request->snapshot = std::move(snapshot);
    request->width = width;
    request->height = height;
    request->slide = slide;
    request->file = std::move(file);
    {
        std::lock_guard guard(m_lock);
        // A request made while the thread draws (from inside its own drawing) would wait
        // on itself: it is dropped, and freed here with its snapshot.
        if (!m_thread.joinable() || m_stopping || std::this_thread::get_id() == m_threadId)
            return;
        // Registered only when the request is sure to be queued; otherwise the entry would stay in
        // the map with no answer to remove it.
        if (window)
            request->serial = Targets(m_replies).Add(window);
        m_queue.push_back(std::move(request));
    }
    m_wake.notify_one();
}

void CThumbThread::DeliverReplies()
{
    while (Targets(m_replies).HasWaitingReplies())
        m_replies->ProcessPendingEvents();
}

void CThumbThread::Run()
{
    // Lowest priority: thumbnails wait while the output draws.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
    for (;;) {
        std::unique_ptr<Request> request;
        {
            std::unique_lock guard(m_lock);
            m_wake.wait(guard, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            request = std::move(m_queue.front());
            m_queue.pop_front();
        }
        Draw(*request);
    }
}

void CThumbThread::Draw(Request& request)
{
    m_busy = true;
    Renderer renderer;
    {
        // The copy lets SetRenderer change the renderer during a drawing; the change counts from
        // the next request.
        std::lock_guard guard(m_lock);
        renderer = m_renderer;
    }
    CThumbnailReply reply;
    try {
        reply = renderer(*request.snapshot, request.width, request.height, request.slide, request.file.get());
    } catch (const std::exception& error) {
        wxLogDebug("Thumbnail of cue %d not drawn: %s", request.snapshot->m_nUniqueNumber, error.what());
    } catch (...) {
        wxLogDebug("Thumbnail of cue %d not drawn", request.snapshot->m_nUniqueNumber);
    }
    if (!reply.picture.IsOk()) {
        // The window still gets an answer, so its slot stops showing the drawing picture.
        reply.uniqueNumber = request.snapshot->m_nUniqueNumber;
        reply.modificationTime = request.snapshot->m_nModificationTime;
        reply.slide = request.slide;
        // The size is raised to at least 1 by 1, so a request for 0 by 0 still yields a picture.
        reply.picture.Create(std::max(1, request.width), std::max(1, request.height));
    }
    if (request.serial) {
        auto* targets = &Targets(m_replies);
        const uint64_t serial = request.serial;
        m_replies->CallAfter([targets, serial, reply] { targets->Deliver(serial, reply); });
    }
    request.snapshot.reset();
    m_busy = false;
}

int AcceptThumbnailReply(CReportViewCore& view, const CThumbnailReply& reply)
{
    if (reply.uniqueNumber < 0 || !view.GetDocument())
        return -1;
    auto* cue = dynamic_cast<CMediaItem*>(view.GetDocument()->FindItem(reply.uniqueNumber, true));
    // A changed modification time means the picture shows an older state of the cue, so it is
    // dropped.
    if (!cue || cue->ModificationTime != reply.modificationTime)
        return -1;
    SetVerseThumbnailCentered(*cue, reply.slide, reply.picture);
    // A cue whose page rows are not shown (collapsed) repaints its own row.
    CReportRow* row = view.FindRowOfCuePage(cue, reply.slide);
    if (!row)
        row = view.GetRowOfItem(cue);
    return row ? row->GetIndex() : -1;
}
