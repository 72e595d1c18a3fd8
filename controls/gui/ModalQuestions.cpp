#include "controls/gui/ModalQuestions.h"

#include "platform/SessionEnd.h"
#include "platform/gui/DragData.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/dialog.h>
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
    // The modal dialogs open, in the order they were opened.
    std::vector<wxDialog*> m_dialogs;

protected:
    int Enter(wxDialog* dialog) override
    {
        ++m_open;
        m_dialogs.push_back(dialog);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        if (auto last = std::find(m_dialogs.rbegin(), m_dialogs.rend(), dialog); last != m_dialogs.rend())
            m_dialogs.erase(std::next(last).base());
        Closed();
    }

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

wxDialog* InnermostModalDialog()
{
    const std::vector<wxDialog*>& dialogs = Watch().m_dialogs;
    return dialogs.empty() ? nullptr : dialogs.back();
}

void EndQuestionsForSessionEnd()
{
    SetSessionEnding();
    if (wxDialog* dialog = InnermostModalDialog(); dialog && dialog->IsModal())
        dialog->EndModal(wxID_CANCEL);
    CloseWaitingQuestions();
}

wxDragResult RunDragLoop(wxDropSource& source, int flags)
{
    if (IsSessionEnding())
        return wxDragCancel;
    // The toolkit's drag waits in a loop of its own for the drop; cancelled, it ends there.
    // Its context is set once the drag has begun, before that loop runs.
    source.m_dragContext = nullptr;
    const CWaitingQuestion question([&source] {
        if (source.m_waiting && source.m_dragContext) {
            gtk_drag_cancel(source.m_dragContext);
            // The toolkit's cancel outside an event leaves the drag's pointer grab on the
            // display: no window of the program would hear the pointer again.
            gdk_seat_ungrab(gdk_drag_context_get_device(source.m_dragContext)
                                ? gdk_device_get_seat(gdk_drag_context_get_device(source.m_dragContext))
                                : gdk_display_get_default_seat(gdk_display_get_default()));
        }
    });
    return DoCheckedDragDrop(source, flags);
}
