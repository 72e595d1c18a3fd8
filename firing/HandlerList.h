// A list of registered handlers that broadcasts on a copy, so a handler may register or
// unregister handlers (itself included) while it is being called, and a handler removed
// or destroyed during a broadcast is not called afterwards.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

template <class T>
class HandlerList {
public:
    // False when the handler was listed already.
    bool Add(T* handler)
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        for (const auto& entry : m_entries)
            if (entry.first == handler)
                return false;
        m_entries.emplace_back(handler, ++m_serial);
        return true;
    }
    // Removes the first entry of the handler; absent handlers are ignored.
    bool Remove(T* handler)
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->first == handler) {
                m_entries.erase(it);
                ++m_removals;
                return true;
            }
        }
        return false;
    }
    bool Contains(const T* handler) const
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        for (const auto& entry : m_entries)
            if (entry.first == handler)
                return true;
        return false;
    }
    bool IsEmpty() const
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        return m_entries.empty();
    }
    size_t Count() const
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        return m_entries.size();
    }
    // Calls fn(handler) for every handler listed when the broadcast began that is still
    // listed when its turn comes. The serial tells a handler registered anew at the
    // address of a destroyed one from the one that was copied.
    template <class Fn>
    void ForEach(Fn&& fn)
    {
        std::vector<std::pair<T*, uint64_t>> copy;
        uint64_t removals;
        {
            std::lock_guard<std::recursive_mutex> lock(m_lock);
            copy = m_entries;
            removals = m_removals;
        }
        for (const auto& entry : copy) {
            // Only a removal since the copy can have taken a handler out: look it up then.
            if (m_removals.load() == removals || StillListed(entry))
                fn(entry.first);
        }
    }

private:
    bool StillListed(const std::pair<T*, uint64_t>& entry) const
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        for (const auto& e : m_entries)
            if (e == entry)
                return true;
        return false;
    }

    mutable std::recursive_mutex m_lock;
    std::vector<std::pair<T*, uint64_t>> m_entries;
    uint64_t m_serial = 0;
    std::atomic<uint64_t> m_removals{0};
};
