// Answers modal dialogs in place of the user: each dialog that opens while the answer is
// alive is counted, and the first one gets the action (run once the dialog is showing),
// which ends it.
#pragma once

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/toplevel.h>

#include <functional>
#include <utility>

class CModalAnswer : public wxModalDialogHook {
public:
    explicit CModalAnswer(std::function<void(wxDialog*)> action) : m_action(std::move(action)) { Register(); }
    ~CModalAnswer() override { Unregister(); }
    int shown = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        ++shown;
        if (m_action) {
            auto action = std::move(m_action);
            m_action = nullptr;
            wxTheApp->CallAfter([dialog, action] { action(dialog); });
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::function<void(wxDialog*)> m_action;
};

// Ends the next modal dialog of type D from inside its loop: the answer gets the dialog
// once its loop runs.
template <class D>
void AnswerNextDialog(std::function<void(D&)> answer)
{
    wxTheApp->CallAfter([answer] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<D*>(window); dialog && dialog->IsModal()) {
                answer(*dialog);
                return;
            }
    });
}
