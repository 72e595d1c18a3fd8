// Work cut into short steps, done while the program is idle: a step an idle turn of the
// application, so that nobody waits for it. A step is put off while input waits to be
// handled, so a key pressed meanwhile does not wait for the work either; a bounded number
// of times, so that a window system that always has something pending still sees it done.
#pragma once

#include <functional>
#include <memory>

class wxAppConsole;
class wxIdleEvent;

enum class IdleStep { More, Done };

// Whether input waits to be handled. The window side installs the window system's answer
// at start-up; without one (no display) nothing waits.
void SetIdleInputWaits(std::function<bool()> inputWaits);
bool IdleInputWaits();

class CIdleStepRunner {
public:
    // Idle turns in a row a step is put off for waiting input before it runs anyway.
    static constexpr int kMostDeferred = 200;

    explicit CIdleStepRunner(std::function<IdleStep()> step);
    // Stops: the runner may go before its work is done.
    ~CIdleStepRunner();
    CIdleStepRunner(const CIdleStepRunner&) = delete;
    CIdleStepRunner& operator=(const CIdleStepRunner&) = delete;

    // Runs the steps from the application's next idle turn on, until a step says it is the
    // last. Called while running, it keeps running (one step a turn still).
    void Start();
    // Runs no further step.
    void Stop();
    bool IsRunning() const { return m_boundTo != nullptr; }

private:
    void OnIdle(wxIdleEvent& event);

    // Shared with the step being run, which may end the runner and its copy with it.
    std::shared_ptr<const std::function<IdleStep()>> m_step;
    wxAppConsole* m_boundTo = nullptr;
    // Idle turns passed by because input waited, since the last step.
    int m_deferred = 0;
    // Cleared when the runner goes: a step may end its owner, and the runner with it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
