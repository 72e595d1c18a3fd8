#include "controls/gui/ModalQuestions.h"

#include <wx/app.h>
#include <wx/modalhook.h>

#include <utility>
#include <vector>

namespace {

class CModalQuestionWatch : public wxModalDialogHook {
public:
    CModalQuestionWatch() { Register(); }

    int m_open = 0;
    std::vector<std::function<void()>> m_held;

protected:
    int Enter(wxDialog*) override
    {
        ++m_open;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override
    {
        if (m_open > 0)
            --m_open;
        // Not from inside the question's own return: from the loop, once it unwound.
        if (m_open == 0 && !m_held.empty() && wxTheApp)
            wxTheApp->CallAfter([this] { RunHeld(); });
    }

private:
    void RunHeld()
    {
        while (m_open == 0 && !m_held.empty()) {
            std::function<void()> action = std::move(m_held.front());
            m_held.erase(m_held.begin());
            action();
        }
    }
};

CModalQuestionWatch& Watch()
{
    static CModalQuestionWatch watch;
    return watch;
}

} // namespace

void WatchModalQuestions()
{
    Watch();
}

bool ModalQuestionShowing()
{
    return Watch().m_open > 0;
}

void RunAfterModalQuestions(std::function<void()> action)
{
    CModalQuestionWatch& watch = Watch();
    if (watch.m_open == 0 && watch.m_held.empty()) {
        action();
        return;
    }
    watch.m_held.push_back(std::move(action));
}
