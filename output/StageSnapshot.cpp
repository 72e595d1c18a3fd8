#include "output/StageSnapshot.h"

#include "base/ReaderWriterLock.h"
#include "platform/AtomicFile.h"

#include <wx/log.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

bool WriteSnapshotUnderLock(CReaderWriterLock& lock, const wxString& path, std::string_view bytes, uint32_t timeoutMs)
{
    if (path.empty())
        return false;
    CWriterLockScope scope(lock, timeoutMs);
    if (!scope.IsHeld())
        return false;
    wxString error;
    if (!WriteFileAtomically(path, bytes, &error)) {
        wxLogDebug("Snapshot %s not written: %s", path, error);
        return false;
    }
    return true;
}

CSnapshotWriter::~CSnapshotWriter()
{
    Stop();
}

void CSnapshotWriter::Write(Job job)
{
    // The path's characters are the writer's own, not shared with the caller's string.
    job.path = job.path.Clone();
    std::lock_guard lock(m_mutex);
    m_waiting = std::move(job);
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Run(); });
    m_wake.notify_one();
}

void CSnapshotWriter::Flush()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_waiting && !m_busy; });
}

void CSnapshotWriter::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_waiting.reset();
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard lock(m_mutex);
    m_stopping = false;
}

void CSnapshotWriter::Run()
{
    // Below the window's thread, as the remote server's workers: the fire and the frames
    // of its transition come before the clients' picture.
    const auto self = static_cast<id_t>(gettid());
    setpriority(PRIO_PROCESS, self, std::min(getpriority(PRIO_PROCESS, self) + 10, 19));
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || m_waiting; });
        if (m_stopping)
            break;
        Job job = std::move(*m_waiting);
        m_waiting.reset();
        m_busy = true;
        lock.unlock();
        std::string bytes;
        if (job.encode && job.lock && job.encode(bytes) && WriteSnapshotUnderLock(*job.lock, job.path, bytes) &&
            job.written)
            job.written();
        // The job's own data goes before the next one is looked at.
        job = Job();
        lock.lock();
        m_busy = false;
        if (!m_waiting)
            m_idle.notify_all();
    }
    m_busy = false;
    m_idle.notify_all();
}
