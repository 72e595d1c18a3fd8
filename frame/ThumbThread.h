// The thumbnail thread: draws slide thumbnails of cues off the user-interface thread,
// one request at a time in the order they came, at the lowest priority so it never
// competes with the live output. The user-interface thread takes the snapshots; the
// thread never touches a cue. Pictures go back to the window that asked as
// EVT_THUMBNAIL_READY events; remote-interface requests are saved as JPEG files.
#pragma once

#include "output/ItemSnapshot.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CReportViewCore;

class CThumbThread : public IThumbnailPoster {
public:
    // Draws one request; DrawThumbnailRequest unless a test puts its own.
    using Renderer = std::function<CThumbnailReply(CItemSnapshot& snapshot, int width, int height, int slide,
                                                   CThumbFileRequest* file)>;

    CThumbThread();
    ~CThumbThread();
    CThumbThread(const CThumbThread&) = delete;
    CThumbThread& operator=(const CThumbThread&) = delete;

    void SetRenderer(Renderer renderer);
    void Start();
    // Stops the thread and waits for it; requests still waiting are freed unanswered.
    void Stop();
    bool IsRunning() const;
    size_t GetWaitingCount() const;

    // On the user-interface thread. A request that cannot be queued (the thread is
    // stopped, or it is posted from the thread's own drawing) is freed at once.
    void PostRequest(std::unique_ptr<CItemSnapshot> snapshot, wxEvtHandler* window, int width, int height, int slide,
                     std::unique_ptr<CThumbFileRequest> file) override;

    // Hands the answers that are ready to their windows now (the event loop does it
    // otherwise; for callers without one).
    void DeliverReplies();

private:
    struct Request;
    void Run();
    void Draw(Request& request);

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::unique_ptr<Request>> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
    std::thread::id m_threadId;
    bool m_busy = false;   // touched by the thread only
    Renderer m_renderer;
    // Answers cross to the user-interface thread through this handler, which lives as
    // long as the thread object; the asking window is looked up there, so a window
    // closed meanwhile never gets one.
    std::unique_ptr<wxEvtHandler> m_replies;
};

// The script view's side of an answer: the picture goes into the cue's slot when the cue
// still has the unique number and modification time of the request (a cue edited or
// deleted meanwhile drops it). Returns the row to repaint: the page row, or the cue's
// row when its pages are not shown; -1 for none.
int AcceptThumbnailReply(CReportViewCore& view, const CThumbnailReply& reply);
