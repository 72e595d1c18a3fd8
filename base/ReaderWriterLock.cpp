#include "base/ReaderWriterLock.h"

#include <cassert>

void CReaderWriterLock::SetWriteSignal()
{
    if (!m_writeSignalExists)
        return;
    m_writeSignalled = true;
    m_writeCv.notify_all();
}

void CReaderWriterLock::CloseWriteSignal()
{
    m_writeSignalExists = false;
    m_writeSignalled = false;
}

void CReaderWriterLock::SetReadSignal()
{
    if (m_readSignalExists)
        m_readCv.notify_all();
}

bool CReaderWriterLock::WaitToRead(Lock& lock, uint32_t timeoutMs)
{
    ++m_waitingReaders;
    m_readSignalExists = true;
    // Every step that lets the writer count fall to 0 sets the read signal, so waiting
    // for the count is waiting for the signal without waking for a writer that came first.
    // A reader whose wait ran out still enters when the last writer left meanwhile.
    auto noWriter = [this] { return m_writers == 0; };
    if (timeoutMs == INFINITE)
        m_readCv.wait(lock, noWriter);
    else
        m_readCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), noWriter);
    const bool entered = m_writers == 0;
    if (entered)
        ++m_enteredReaders;
    if (--m_waitingReaders == 0)
        m_readSignalExists = false;
    return entered;
}

bool CReaderWriterLock::WaitToWrite(Lock& lock, uint32_t timeoutMs)
{
    ++m_writers;   // from now on new readers wait
    m_writeSignalExists = true;
    auto signalled = [this] { return m_writeSignalled; };
    bool got;
    if (timeoutMs == INFINITE) {
        m_writeCv.wait(lock, signalled);
        got = true;
    } else {
        got = m_writeCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), signalled);
    }
    if (got) {
        m_writeSignalled = false;   // one writer per signal
        return true;
    }
    if (--m_writers > 0)
        return false;
    CloseWriteSignal();
    if (m_enteredReaders == 0) {
        // Nobody holds the lock after all.
        m_writers = 1;
        return true;
    }
    SetReadSignal();   // readers that queued behind this writer may go
    return false;
}

bool CReaderWriterLock::UpgradeToWriter(Lock& lock, uint32_t timeoutMs)
{
    if (timeoutMs == 0)
        return false;
    --m_enteredReaders;
    if (WaitToWrite(lock, timeoutMs))
        return true;
    if (m_writers == 0) {
        ++m_enteredReaders;
        return false;
    }
    // Other writers queue: become a reader again once they are through.
    WaitToRead(lock, INFINITE);
    if (m_enteredReaders == 1) {
        m_enteredReaders = 0;
        m_writers = 1;
        return true;
    }
    return false;
}

bool CReaderWriterLock::AcquireReaderLock(uint32_t timeoutMs)
{
    const auto self = std::this_thread::get_id();
    Lock lock(m_mutex);
    if (auto it = m_entries.find(self); it != m_entries.end()) {
        ++it->second;
        return true;
    }
    if (m_writers == 0) {
        ++m_enteredReaders;
        m_entries[self] = 1;
        return true;
    }
    if (timeoutMs == 0 || !WaitToRead(lock, timeoutMs))
        return false;
    m_entries[self] = 1;
    return true;
}

void CReaderWriterLock::ReleaseReaderLock()
{
    Lock lock(m_mutex);
    auto it = m_entries.find(std::this_thread::get_id());
    assert(it != m_entries.end() && (it->second & 0xFFFF) != 0);
    if (it == m_entries.end() || (it->second & 0xFFFF) == 0)
        return;
    if (--it->second != 0)
        return;
    m_entries.erase(it);
    if (--m_enteredReaders == 0)
        SetWriteSignal();
}

bool CReaderWriterLock::AcquireWriterLock(uint32_t timeoutMs)
{
    const auto self = std::this_thread::get_id();
    Lock lock(m_mutex);
    auto it = m_entries.find(self);
    if (it != m_entries.end()) {
        if (it->second >= kWriteEntry) {
            it->second += kWriteEntry;
            return true;
        }
        if (m_enteredReaders == 1) {
            m_enteredReaders = 0;
            ++m_writers;
            it->second += kWriteEntry;
            return true;
        }
        if (!UpgradeToWriter(lock, timeoutMs))
            return false;   // still a reader with its read entries
        m_entries[self] += kWriteEntry;
        return true;
    }
    if (m_enteredReaders == 0 && m_writers == 0) {
        m_writers = 1;
        m_entries[self] = kWriteEntry;
        return true;
    }
    if (timeoutMs == 0 || !WaitToWrite(lock, timeoutMs))
        return false;
    m_entries[self] = kWriteEntry;
    return true;
}

void CReaderWriterLock::ReleaseWriterLock()
{
    Lock lock(m_mutex);
    auto it = m_entries.find(std::this_thread::get_id());
    assert(it != m_entries.end() && it->second >= kWriteEntry);
    if (it == m_entries.end() || it->second < kWriteEntry)
        return;
    it->second -= kWriteEntry;
    if (it->second == 0) {
        m_entries.erase(it);
        if (--m_writers > 0) {
            SetWriteSignal();   // exactly one queued writer goes
        } else {
            CloseWriteSignal();
            SetReadSignal();
        }
    } else if (it->second < kWriteEntry) {
        // Read entries remain: the thread goes on as a reader; queued writers wait for it.
        ++m_enteredReaders;
        if (--m_writers == 0) {
            CloseWriteSignal();
            SetReadSignal();
        }
    }
}
