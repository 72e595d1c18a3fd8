// A repeating timer that calls a function back after a number of 10 ms steps, again and
// again until it is stopped. The callback runs on the user-interface thread, so a Stop
// there means no further callback, and Stop followed by Start never leaves two timers.
#pragma once

#include <cstdint>
#include <memory>

class CThreadTimer {
public:
    using Callback = void (*)(void* owner, intptr_t argument);

    CThreadTimer();
    virtual ~CThreadTimer();
    CThreadTimer(const CThreadTimer&) = delete;
    CThreadTimer& operator=(const CThreadTimer&) = delete;

    // Stores the four values; when not running starts the timer and returns argument,
    // else returns 0 and changes nothing but the stored values. Steps below 1 count as 1.
    intptr_t Start(void* owner, intptr_t argument, int steps, Callback callback);
    int Stop();
    bool IsRunning() const { return m_running; }

private:
    class Timer;

    void* m_owner = nullptr;
    intptr_t m_argument = 0;
    int m_steps = 1;
    Callback m_callback = nullptr;
    bool m_running = false;
    std::unique_ptr<Timer> m_timer;
};
