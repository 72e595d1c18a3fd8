// A re-entrant reader-writer lock with time-outs. The remote-control web server reads
// the files the presentation side writes for it (the output and stage snapshots, the
// script) under the reader side; their writers take the writer side, so no reader sees
// a half-written file.
//
// A thread that holds the lock in either mode may take it again in either mode without
// waiting, even while writers queue. A reader that asks for the writer side becomes the
// writer at once when it is the only reader; otherwise it gives up its reader slot while
// it waits. Writers have precedence: as soon as one waits, new readers wait too. A
// writer that times out while no reader is left takes the lock after all.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

class CReaderWriterLock {
public:
    static constexpr uint32_t INFINITE = 0xFFFFFFFF;

    CReaderWriterLock() = default;
    ~CReaderWriterLock() = default;
    CReaderWriterLock(const CReaderWriterLock&) = delete;
    CReaderWriterLock& operator=(const CReaderWriterLock&) = delete;

    // Timeouts in milliseconds: 0 tries once, INFINITE waits without limit. True when
    // one entry was taken for the calling thread; each is given back by one release
    // of the same kind on the same thread. A false result leaves every count as it was.
    bool AcquireReaderLock(uint32_t timeoutMs);
    void ReleaseReaderLock();
    bool AcquireWriterLock(uint32_t timeoutMs);
    void ReleaseWriterLock();

private:
    using Lock = std::unique_lock<std::mutex>;
    static constexpr uint32_t kWriteEntry = 0x10000;

    // All three run with m_mutex held and return with it held.
    bool WaitToRead(Lock& lock, uint32_t timeoutMs);
    bool WaitToWrite(Lock& lock, uint32_t timeoutMs);
    bool UpgradeToWriter(Lock& lock, uint32_t timeoutMs);

    // The hand-over signals: the write signal lets exactly one queued writer go (it is
    // consumed by the writer that sees it); the read signal wakes every queued reader
    // when the writer count falls to 0. Each exists only while someone queues for it.
    void SetWriteSignal();
    void CloseWriteSignal();
    void SetReadSignal();

    std::mutex m_mutex;
    std::condition_variable m_writeCv;
    std::condition_variable m_readCv;
    bool m_writeSignalExists = false;
    bool m_writeSignalled = false;
    bool m_readSignalExists = false;
    int m_writers = 0;          // the writer and the threads waiting to write
    int m_enteredReaders = 0;   // threads that hold read entries only
    int m_waitingReaders = 0;   // threads waiting to read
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

// Holds the reader side for a scope when it could be taken in time.
class CReaderLockScope {
public:
    CReaderLockScope(CReaderWriterLock& lock, uint32_t timeoutMs) : m_lock(lock), m_held(lock.AcquireReaderLock(timeoutMs)) {}
    ~CReaderLockScope()
    {
        if (m_held)
            m_lock.ReleaseReaderLock();
    }
    CReaderLockScope(const CReaderLockScope&) = delete;
    CReaderLockScope& operator=(const CReaderLockScope&) = delete;
    bool IsHeld() const { return m_held; }

private:
    CReaderWriterLock& m_lock;
    bool m_held;
};
