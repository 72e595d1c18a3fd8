// The stage snapshot "stage.jpg" that the remote-control server hands to its clients.
#pragma once

#include <wx/string.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

class CReaderWriterLock;

// How long a snapshot writer waits for the server to finish reading.
constexpr uint32_t kSnapshotLockTimeoutMs = 5000;

// Replaces the file with the bytes under the writer side of the lock. The bytes go to a
// temporary file renamed over the old one, so a reader never sees half a picture. When
// the lock cannot be had within the time-out the snapshot is skipped: false, file kept.
bool WriteSnapshotUnderLock(CReaderWriterLock& lock, const wxString& path, std::string_view bytes,
                            uint32_t timeoutMs = kSnapshotLockTimeoutMs);

// One thread that encodes and writes snapshots for the user-interface thread, so a fire
// does not wait for the encoder and the disk. Pictures are written in the order they were
// handed over, and only the newest waiting one counts: one handed over while another
// still waits replaces it, while the one being written is finished first. So the file
// always ends with the last picture handed over.
class CSnapshotWriter {
public:
    struct Job {
        // Writer thread: the file's bytes; false leaves the file as it is.
        std::function<bool(std::string& bytes)> encode;
        wxString path;
        CReaderWriterLock* lock = nullptr;
        // Writer thread, once the file holds the bytes.
        std::function<void()> written;
    };

    CSnapshotWriter() = default;
    ~CSnapshotWriter();
    CSnapshotWriter(const CSnapshotWriter&) = delete;
    CSnapshotWriter& operator=(const CSnapshotWriter&) = delete;

    // Queues the job in place of one that has not begun (the thread starts on first use).
    void Write(Job job);
    // Waits until no job waits or runs.
    void Flush();
    // Drops a job that has not begun and waits for the one being written; a later Write
    // starts the thread again.
    void Stop();

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<Job> m_waiting;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};
