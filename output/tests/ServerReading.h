// The remote-control server reading a file the presentation side writes: the reader side
// of the file's lock, held on a thread of its own.
#pragma once

#include "base/ReaderWriterLock.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace outputtests {

// Holds the reader side from the return until the returned release is called.
inline std::function<void()> ServerReads(CReaderWriterLock& lock)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto reading = std::make_shared<std::atomic<bool>>(false);
    auto server = std::make_shared<std::thread>([&lock, done, reading] {
        lock.AcquireReaderLock(0);
        *reading = true;
        while (!*done)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.ReleaseReaderLock();
    });
    while (!*reading)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return [done, server] {
        *done = true;
        server->join();
    };
}

} // namespace outputtests
