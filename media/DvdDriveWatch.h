// Whether a drive holds a video DVD, kept for the commands whose enabling asks it on every
// idle turn of the window: the drives are looked at on a thread of the watch's own, at
// the start, when a disc comes or goes, and now and then besides (a disc may be announced
// before it can be read).
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class wxTimer;

class CDvdDriveWatch {
public:
    CDvdDriveWatch();
    // Waits for a look that is under way (a slow disc holds it a few seconds at most).
    ~CDvdDriveWatch();
    CDvdDriveWatch(const CDvdDriveWatch&) = delete;
    CDvdDriveWatch& operator=(const CDvdDriveWatch&) = delete;

    // The first look, then a look at every disc notice and, with an interval, on a timer
    // of the event loop.
    void Start(int intervalMs = 0);
    // What the last look found; false until one has ended.
    bool HasVideoDvd() const { return m_hasVideoDvd.load(); }
    // Asks for a look; one under way looks again when it ends.
    void Refresh();
    // Called on the watch's thread when a look found another answer than the last one.
    void SetChanged(std::function<void()> changed) { m_changed = std::move(changed); }
    // Waits until no look is asked for or under way; false after the limit.
    bool WaitUntilLooked(int limitMs);

private:
    void Run();

    std::atomic<bool> m_hasVideoDvd{false};
    std::function<void()> m_changed;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    bool m_asked = false;
    bool m_looking = false;
    bool m_stopping = false;
    std::thread m_thread;
    int m_notice = 0;
    wxTimer* m_timer = nullptr;
};
