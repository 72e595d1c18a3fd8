/*
 * Runs a repeating wxTimer whose Notify hands the stored owner and argument to the callback, with
 * m_running deciding whether Start launches the timer and whether a tick gets through.
 */
#include "controls/gui/ThreadTimer.h"

#include <wx/timer.h>

#include <algorithm>

class CThreadTimer::Timer : public wxTimer {
public:
    explicit Timer(CThreadTimer& owner) : m_owner(owner) {}
    void Notify() override
    {
        if (m_owner.m_running && m_owner.m_callback)
            m_owner.m_callback(m_owner.m_owner, m_owner.m_argument);
    }

private:
    CThreadTimer& m_owner;
};

CThreadTimer::CThreadTimer() : m_timer(std::make_unique<Timer>(*this)) {}

CThreadTimer::~CThreadTimer()
{
    Stop();
}

intptr_t CThreadTimer::Start(void* owner, intptr_t argument, int steps, Callback callback)
{
    m_owner = owner;
    m_argument = argument;
    m_steps = std::max(steps, 1);
    m_callback = callback;
    // A running timer keeps its old interval; new steps apply only after Stop and Start.
    if (m_running)
        return 0;
    m_running = true;
    m_timer->Start(m_steps * 10, wxTIMER_CONTINUOUS);
    return argument;
}

int CThreadTimer::Stop()
{
    m_running = false;
    m_timer->Stop();
    return 1;
}
