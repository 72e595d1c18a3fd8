/*
 * Keeps the answer to whether a video DVD is present up to date from a thread of its own. Refresh
 * sets a flag under the mutex and wakes Run, which looks at the drives and stores the result in an
 * atomic that readers take without locking.
 */
#include "media/DvdDriveWatch.h"

#include "media/DeviceNotice.h"
#include "media/DvdDrives.h"

#include <wx/timer.h>

#include <chrono>
#include <vector>

CDvdDriveWatch::CDvdDriveWatch() = default;

CDvdDriveWatch::~CDvdDriveWatch()
{
    // The sources of new requests go first, then the thread is told to stop and joined, as it uses
    // the members until it ends.
    StopListeningForDeviceNotices(m_notice);
    if (m_timer) {
        m_timer->Stop();
        delete m_timer;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CDvdDriveWatch::Start(int intervalMs)
{
    if (m_thread.joinable())
        return;
    m_thread = std::thread([this] { Run(); });
    Refresh();
    m_notice = ListenForDeviceNotices([this](int kind, bool) {
        if (kind == kDeviceNoticeDisc)
            Refresh();
    });
    if (intervalMs > 0) {
        m_timer = new wxTimer;
        m_timer->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Refresh(); });
        m_timer->Start(intervalMs);
    }
}

void CDvdDriveWatch::Refresh()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Requests made before the thread takes the flag merge into one look.
        m_asked = true;
    }
    m_wake.notify_one();
}

bool CDvdDriveWatch::WaitUntilLooked(int limitMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_done.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return !m_asked && !m_looking; });
}

void CDvdDriveWatch::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_asked || m_stopping; });
        if (m_stopping)
            return;
        // Cleared before the look, so a request arriving during it leads to another.
        m_asked = false;
        m_looking = true;
        // The look can be slow; without the lock held, Refresh does not wait for it.
        lock.unlock();
        std::vector<wxString> drives, labels;
        const bool found = FindDvdDrives(drives, labels) > 0;
        // The first look counts as a change only if it finds a DVD, since the stored answer starts
        // as false. The callback runs before m_looking is cleared, so WaitUntilLooked returns true
        // only after it has finished.
        const bool changed = m_hasVideoDvd.exchange(found) != found;
        if (changed && m_changed)
            m_changed();
        lock.lock();
        m_looking = false;
        m_done.notify_all();
    }
}
