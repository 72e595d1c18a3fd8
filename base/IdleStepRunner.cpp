/*
 * Runs a job in steps from the application's idle event. Start binds OnIdle, which either puts the
 * step off or runs it, then asks for another idle turn or stops.
 */
#include "base/IdleStepRunner.h"

#include <wx/app.h>
#include <wx/event.h>

#include <utility>

namespace {
std::function<bool()>& InputWaitsQuestion()
{
    // Built on first use, so it can be set even during static initialisation.
    static std::function<bool()> question;
    return question;
}
} // namespace

void SetIdleInputWaits(std::function<bool()> inputWaits)
{
    InputWaitsQuestion() = std::move(inputWaits);
}

bool IdleInputWaits()
{
    const std::function<bool()>& question = InputWaitsQuestion();
    // Calling an empty std::function would throw, hence the test.
    return question && question();
}

CIdleStepRunner::CIdleStepRunner(std::function<IdleStep()> step)
    : m_step(std::make_shared<const std::function<IdleStep()>>(std::move(step)))
{
}

CIdleStepRunner::~CIdleStepRunner()
{
    *m_alive = false;
    Stop();
}

void CIdleStepRunner::Start()
{
    if (!wxTheApp)
        return;
    m_deferred = 0;
    if (m_boundTo == wxTheApp)
        return;
    wxTheApp->Bind(wxEVT_IDLE, &CIdleStepRunner::OnIdle, this);
    m_boundTo = wxTheApp;
}

void CIdleStepRunner::Stop()
{
    // An application that has gone took its handlers with it.
    if (m_boundTo && m_boundTo == wxTheApp)
        wxTheApp->Unbind(wxEVT_IDLE, &CIdleStepRunner::OnIdle, this);
    m_boundTo = nullptr;
    m_deferred = 0;
}

void CIdleStepRunner::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    // After 200 deferrals in a row, the next turn runs the step regardless.
    if (m_deferred < kMostDeferred && IdleInputWaits()) {
        ++m_deferred;
        event.RequestMore();
        return;
    }
    m_deferred = 0;
    // These copies outlive the runner if the step destroys it; no member may be touched until the
    // flag is checked.
    const std::shared_ptr<bool> alive = m_alive;
    const auto step = m_step;
    const IdleStep next = (*step)();
    if (!*alive)
        return;
    if (next == IdleStep::More)
        event.RequestMore();
    else
        Stop();
}
