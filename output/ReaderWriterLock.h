// A re-entrant reader-writer lock with time-outs. The remote-control web server reads
// the files the presentation side writes for it (the output and stage snapshots, the
// script) under the reader side; their writers take the writer side, so no reader sees
// a half-written file. A thread that holds the lock in either mode may take it again in
// either mode without waiting; a thread that is the only reader becomes the writer at
// once. A waiting writer keeps new readers out.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

class CReaderWriterLock {
public:
    static constexpr uint32_t INFINITE = 0xFFFFFFFF;

    CReaderWriterLock() = default;
    CReaderWriterLock(const CReaderWriterLock&) = delete;
    CReaderWriterLock& operator=(const CReaderWriterLock&) = delete;

    // Timeouts in milliseconds: 0 tries once, INFINITE waits without limit. True when
    // one entry was taken for the calling thread; each is given back by one release
    // of the same kind on the same thread.
    bool AcquireReaderLock(uint32_t timeoutMs);
    void ReleaseReaderLock();
    bool AcquireWriterLock(uint32_t timeoutMs);
    void ReleaseWriterLock();

private:
    static constexpr uint32_t kWriteEntry = 0x10000;

    template <typename Ready>
    bool WaitFor(std::unique_lock<std::mutex>& lock, uint32_t timeoutMs, Ready ready);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_writers = 0;          // the writer and the threads waiting to write
    int m_enteredReaders = 0;   // threads that hold read entries only
    std::map<std::thread::id, uint32_t> m_entries;   // read entries + 0x10000 per write entry
};

// Holds the writer side for a scope when it could be taken in time.
class CWriterLockScope {
public:
    CWriterLockScope(CReaderWriterLock& lock, uint32_t timeoutMs) : m_lock(lock), m_held(lock.AcquireWriterLock(timeoutMs)) {}
    ~CWriterLockScope()
    {
        if (m_held)
            m_lock.ReleaseWriterLock();
    }
    CWriterLockScope(const CWriterLockScope&) = delete;
    CWriterLockScope& operator=(const CWriterLockScope&) = delete;
    bool IsHeld() const { return m_held; }

private:
    CReaderWriterLock& m_lock;
    bool m_held;
};
