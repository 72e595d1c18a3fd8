/*
 * Wraps a message number and its two parameters in a wx event and delivers it to the target's
 * event handler. MakeMessage picks the event class, so sending and posting the same message build
 * the same event; a null target is ignored.
 */
#include "output/gui/EditWindowEvents.h"

#include "output/PreviewEditCore.h"

#include <wx/window.h>

#include <memory>

wxDEFINE_EVENT(EVT_EDIT_WINDOW_MESSAGE, CPreviewNotifyEvent);
wxDEFINE_EVENT(EVT_SELECT_PREVIOUS_PAGE, wxCommandEvent);
wxDEFINE_EVENT(EVT_SELECT_NEXT_PAGE, wxCommandEvent);

namespace {

std::unique_ptr<wxEvent> MakeMessage(wxWindow* target, int message, intptr_t wParam, intptr_t lParam)
{
    // The button event carries the id alone; wParam and lParam are dropped here.
    if (message == kMsgTitleLineAdded) {
        auto event = std::make_unique<wxCommandEvent>(wxEVT_BUTTON, message);
        event->SetEventObject(target);
        return event;
    }
    auto event = std::make_unique<CPreviewNotifyEvent>(
        message == kMsgItemChanged ? EVT_PREVIEW_ITEM_CHANGED : EVT_EDIT_WINDOW_MESSAGE, wParam, lParam);
    event->SetId(message);
    event->SetEventObject(target);
    return event;
}

} // namespace

void SendEditMessage(wxWindow* target, int message, intptr_t wParam, intptr_t lParam)
{
    if (!target)
        return;
    std::unique_ptr<wxEvent> event = MakeMessage(target, message, wParam, lParam);
    target->GetEventHandler()->ProcessEvent(*event);
}

void PostEditMessage(wxWindow* target, int message, intptr_t wParam, intptr_t lParam)
{
    if (!target)
        return;
    // wxQueueEvent takes ownership and deletes the event once handled, hence the release().
    wxQueueEvent(target->GetEventHandler(), MakeMessage(target, message, wParam, lParam).release());
}
