/*
 * Lets several threads read at once or a single one write, and lets a thread nest its entries. A
 * map keeps one count per thread, reads in the low 16 bits and writes in steps of kWriteEntry.
 * Beside it, m_enteredReaders counts the threads with read entries alone, and m_writers the owner
 * plus the writers still queued. m_mutex guards all three, and waiters test their condition again
 * on each wake-up.
 */
#include "output/ReaderWriterLock.h"

#include <chrono>

template <typename Ready>
bool CReaderWriterLock::WaitFor(std::unique_lock<std::mutex>& lock, uint32_t timeoutMs, Ready ready)
{
    if (timeoutMs == INFINITE) {
        m_changed.wait(lock, ready);
        return true;
    }
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

bool CReaderWriterLock::AcquireReaderLock(uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto self = std::this_thread::get_id();
    // A thread already inside never waits, even with a writer queued: that writer waits for this
    // very thread, so blocking here would hang both.
    if (auto it = m_entries.find(self); it != m_entries.end()) {
        ++it->second;
        return true;
    }
    // Queued writers count too, so a stream of new readers cannot starve them.
    if (m_writers != 0) {
        if (timeoutMs == 0 || !WaitFor(lock, timeoutMs, [this] { return m_writers == 0; }))
            return false;
    }
    ++m_enteredReaders;
    m_entries[self] = 1;
    return true;
}

void CReaderWriterLock::ReleaseReaderLock()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto it = m_entries.find(std::this_thread::get_id());
    if (it == m_entries.end() || (it->second & 0xFFFF) == 0)
        return;
    if (--it->second == 0) {
        m_entries.erase(it);
        --m_enteredReaders;
        m_changed.notify_all();
    }
}

bool CReaderWriterLock::AcquireWriterLock(uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto self = std::this_thread::get_id();
    auto it = m_entries.find(self);
    if (it != m_entries.end() && it->second >= kWriteEntry) {
        it->second += kWriteEntry;
        return true;
    }
    const bool reader = it != m_entries.end();
    // A reader waits only for the other readers; it stays a reader when they stay.
    const int othersReading = reader ? 1 : 0;
    if (m_writers == 0 && m_enteredReaders == othersReading) {
        m_enteredReaders = 0;
        m_writers = 1;
        m_entries[self] += kWriteEntry;
        return true;
    }
    if (timeoutMs == 0)
        return false;
    ++m_writers;
    // Queued writers go one at a time: the one that finds the lock free takes it.
    bool owned = false;
    auto ready = [&] {
        if (m_enteredReaders != othersReading)
            return false;
        // m_writers also includes this waiter and the rest of the queue, so only the entries show
        // whether a thread owns the lock.
        for (const auto& [thread, count] : m_entries)
            if (count >= kWriteEntry)
                return false;
        return true;
    };
    owned = WaitFor(lock, timeoutMs, ready);
    if (!owned) {
        // Readers held back by this request alone can now enter.
        --m_writers;
        m_changed.notify_all();
        return false;
    }
    if (reader)
        m_enteredReaders = 0;
    m_entries[self] += kWriteEntry;
    return true;
}

void CReaderWriterLock::ReleaseWriterLock()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto it = m_entries.find(std::this_thread::get_id());
    if (it == m_entries.end() || it->second < kWriteEntry)
        return;
    // With two reads and one write the count is kWriteEntry + 2; this leaves 2, and the thread
    // counts as a reader again.
    it->second -= kWriteEntry;
    if (it->second == 0) {
        m_entries.erase(it);
        --m_writers;
    } else if (it->second < kWriteEntry) {
        // Read entries remain: the thread goes on as a reader.
        ++m_enteredReaders;
        --m_writers;
    }
    m_changed.notify_all();
}
