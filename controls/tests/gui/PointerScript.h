// Moves and presses the real pointer from a thread of its own, over a display connection
// of its own. A drag that this process starts runs its loop inside the call that began
// it, so nothing on the main thread could move the pointer until the drag ended; the
// script goes on meanwhile and waits for what the program reports (atomic counters).
#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

class PointerScript {
public:
    ~PointerScript()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    // Moves there in a few steps from the previous point, so the toolkit sees motion.
    PointerScript& MoveTo(const wxPoint& to, int steps = 8)
    {
        const wxPoint from = m_at;
        for (int i = 1; i <= steps; ++i)
            m_steps.push_back({Kind::Move, from + (to - from) * i / steps, nullptr});
        m_at = to;
        return *this;
    }
    PointerScript& Jump(const wxPoint& to)
    {
        m_steps.push_back({Kind::Move, to, nullptr});
        m_at = to;
        return *this;
    }
    // Buttons as X numbers them: 1 left, 3 right.
    PointerScript& Press(unsigned button = 1) { return Add(Kind::Press, button); }
    PointerScript& Release(unsigned button = 1) { return Add(Kind::Release, button); }
    // Waits until the condition holds (read on the script's thread: only atomics), at
    // most 15 s: a loaded machine can take seconds to scroll or lay out.
    PointerScript& WaitFor(std::function<bool()> condition)
    {
        m_steps.push_back({Kind::Wait, m_at, std::move(condition)});
        return *this;
    }
    // Waits as WaitFor while nudging the pointer by a pixel to and fro: a drag hears of
    // the pointer only when it moves.
    PointerScript& NudgeUntil(std::function<bool()> condition)
    {
        m_steps.push_back({Kind::Nudge, m_at, std::move(condition)});
        return *this;
    }
    // Runs any action on the script's thread at this point (snapshots of atomics).
    PointerScript& Then(std::function<bool()> action)
    {
        m_steps.push_back({Kind::Action, m_at, std::move(action)});
        return *this;
    }

    void Start()
    {
        m_thread = std::thread([this] { Run(); });
    }
    bool Finished() const { return m_finished.load(); }
    // False when a wait ran out of time.
    bool Succeeded() const { return m_ok.load(); }

private:
    enum class Kind { Move, Press, Release, Wait, Nudge, Action };
    struct Step {
        Kind kind;
        wxPoint point;
        std::function<bool()> condition;
        unsigned button = 1;
    };
    PointerScript& Add(Kind kind, unsigned button)
    {
        m_steps.push_back({kind, m_at, nullptr, button});
        return *this;
    }

    void Run();

    std::vector<Step> m_steps;
    wxPoint m_at{0, 0};
    std::thread m_thread;
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_ok{true};
};

// The colour of one pixel of the screen as the display shows it (any program's window).
wxColour ScreenPixel(const wxPoint& at);
