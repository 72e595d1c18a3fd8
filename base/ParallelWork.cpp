/*
 * Counts the usable cores and shares indexed work among threads, which draw indexes from one
 * atomic counter until none remain.
 */
#include "base/ParallelWork.h"

#include <atomic>
#include <system_error>

#include <sched.h>

unsigned UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
    return std::max(std::thread::hardware_concurrency(), 1u);
}

std::vector<std::exception_ptr> RunInParallel(size_t count, const std::function<void(size_t)>& work, unsigned threads)
{
    std::vector<std::exception_ptr> errors(count);
    std::atomic<size_t> next{0};
    const auto run = [&] {
        for (size_t index = next++; index < count; index = next++) {
            try {
                work(index);
            } catch (...) {
                // Each index is claimed once, so no two threads write the same element.
                errors[index] = std::current_exception();
            }
        }
    };
    std::vector<std::thread> helpers;
    // The caller takes one share: 3 items on 8 threads need only 2 helpers.
    const size_t extra = std::min<size_t>(std::max(threads, 1u) - 1, count > 0 ? count - 1 : 0);
    helpers.reserve(extra);
    // Threads the system will not give leave the work to fewer.
    try {
        for (size_t i = 0; i < extra; ++i)
            helpers.emplace_back(run);
    } catch (const std::system_error&) {
        // those started do it all
    }
    run();
    // Helpers use this function's locals by reference, so they must finish before it returns.
    for (std::thread& helper : helpers)
        helper.join();
    return errors;
}
