// Work spread over the cores this process may use, for jobs whose pieces share nothing
// but what they only read. The calling thread always takes part, so on a single core
// the work runs as it would without threads.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

// The cores this process may run on (its CPU affinity), at least one.
unsigned UsableCores();

// Calls work(i) for every i in [0, count) on up to `threads` threads, the caller's among
// them, and returns when all calls are done. What each call threw is kept at its index
// (null where it returned), so the caller can raise the errors in the order of the work.
std::vector<std::exception_ptr> RunInParallel(size_t count, const std::function<void(size_t)>& work,
                                              unsigned threads = UsableCores());

// Results made ahead of a consumer that takes them in order: workers make make(i) for the
// next indexes while the caller works on those before, at most `window` ahead of what
// was last taken. Take(i) gives the result of index i, made by the caller itself when
// no worker has started it yet (while it waits for a worker, the caller makes later
// ones), and raises what making it raised. Indexes are taken in
// rising order; one skipped is never asked for again. Leaving stops the workers once
// their current result is made.
template <typename T> class CWorkAhead {
public:
    CWorkAhead(size_t count, std::function<T(size_t)> make, unsigned workers, size_t window)
        : m_make(std::move(make)), m_slots(count), m_window(std::max<size_t>(window, 1))
    {
        workers = static_cast<unsigned>(std::min<size_t>(workers, count));
        // Threads the system will not give leave the work to fewer, or to the caller.
        try {
            for (unsigned i = 0; i < workers; ++i)
                m_threads.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // those started, and the caller, make them all
        }
    }

    ~CWorkAhead()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_claimable.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }

    CWorkAhead(const CWorkAhead&) = delete;
    CWorkAhead& operator=(const CWorkAhead&) = delete;

    T Take(size_t index)
    {
        std::unique_lock lock(m_mutex);
        for (size_t skipped = m_taken; skipped < index && skipped < m_slots.size(); ++skipped)
            m_slots[skipped].value.reset();
        m_taken = index;
        if (m_next <= index) {
            // No worker has it: made here, and those skipped are never made.
            m_next = index + 1;
            m_taken = index + 1;
            m_claimable.notify_all();
            lock.unlock();
            return m_make(index);
        }
        m_claimable.notify_all();
        Slot& slot = m_slots[index];
        // While a worker makes it, the caller makes the next ones rather than wait idle.
        while (!slot.done) {
            if (Claimable())
                Make(m_next++, lock);
            else
                m_ready.wait(lock);
        }
        m_taken = index + 1;
        m_claimable.notify_all();
        if (slot.error)
            std::rethrow_exception(std::exchange(slot.error, nullptr));
        T result = std::move(*slot.value);
        slot.value.reset();
        return result;
    }

private:
    struct Slot {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
    };

    bool Claimable() const { return m_next < m_slots.size() && m_next < m_taken + m_window; }

    // Makes the result of index without the lock, and files it under the lock.
    void Make(size_t index, std::unique_lock<std::mutex>& lock)
    {
        lock.unlock();
        std::optional<T> value;
        std::exception_ptr error;
        try {
            value.emplace(m_make(index));
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        Slot& slot = m_slots[index];
        // A result skipped while it was made is dropped at once.
        if (index >= m_taken)
            slot.value = std::move(value);
        slot.error = error;
        slot.done = true;
        m_ready.notify_all();
    }

    void Work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_claimable.wait(lock, [&] { return m_stop || m_next >= m_slots.size() || Claimable(); });
            if (m_stop || m_next >= m_slots.size())
                return;
            Make(m_next++, lock);
        }
    }

    std::function<T(size_t)> m_make;
    std::vector<Slot> m_slots;
    size_t m_window;
    size_t m_next = 0;    // the first index no one has started
    size_t m_taken = 0;   // the first index not yet taken
    bool m_stop = false;
    std::mutex m_mutex;
    std::condition_variable m_claimable;
    std::condition_variable m_ready;
    std::vector<std::thread> m_threads;
};
