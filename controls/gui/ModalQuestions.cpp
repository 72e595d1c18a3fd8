#include "controls/gui/ModalQuestions.h"

#include <wx/app.h>
#include <wx/modalhook.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

class CModalQuestionWatch : public wxModalDialogHook {
public:
    CModalQuestionWatch() { Register(); }

    int m_open = 0;
    std::vector<std::function<void()>> m_held;
    std::vector<std::function<void()>*> m_closers;

protected:
    int Enter(wxDialog*) override
    {
        ++m_open;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { Closed(); }

public:
    void Opened() { ++m_open; }
    void Closed()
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

CWaitingQuestion::CWaitingQuestion(std::function<void()> close)
    : m_close(std::move(close))
{
    Watch().Opened();
    Watch().m_closers.push_back(&m_close);
}

CWaitingQuestion::~CWaitingQuestion()
{
    auto& closers = Watch().m_closers;
    std::erase(closers, &m_close);
    Watch().Closed();
}

void CloseWaitingQuestions()
{
    // A close action may end its question at once and so change the list.
    const std::vector<std::function<void()>*> closers = Watch().m_closers;
    for (std::function<void()>* close : closers)
        if (std::find(Watch().m_closers.begin(), Watch().m_closers.end(), close) != Watch().m_closers.end() && *close)
            (*close)();
}
