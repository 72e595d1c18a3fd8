// Window tests: answers every dialog that opens (of the given kind) by pressing one of its
// buttons once the dialog is up, after an optional step on the dialog; counts them.
#pragma once

#include <wx/dialog.h>
#include <wx/eventfilter.h>

#include <functional>

class DialogAnswerer : public wxEventFilter {
public:
    // which: the dialogs to answer (all when empty); before: run on the dialog first.
    explicit DialogAnswerer(int button, std::function<bool(wxDialog*)> which = {},
                            std::function<void(wxDialog*)> before = {})
        : m_button(button), m_which(std::move(which)), m_before(std::move(before))
    {
        wxEvtHandler::AddFilter(this);
    }
    ~DialogAnswerer() override { wxEvtHandler::RemoveFilter(this); }
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() != wxEVT_INIT_DIALOG)
            return Event_Skip;
        auto* dialog = dynamic_cast<wxDialog*>(event.GetEventObject());
        if (!dialog || (m_which && !m_which(dialog)))
            return Event_Skip;
        ++shown;
        dialog->CallAfter([this, dialog] {
            if (m_before)
                m_before(dialog);
            wxCommandEvent press(wxEVT_BUTTON, m_button);
            press.SetEventObject(dialog);
            dialog->ProcessWindowEvent(press);
        });
        return Event_Skip;
    }

    int shown = 0;

private:
    int m_button;
    std::function<bool(wxDialog*)> m_which;
    std::function<void(wxDialog*)> m_before;
};
