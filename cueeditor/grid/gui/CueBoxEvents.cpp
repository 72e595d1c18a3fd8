/*
 * Defines the event types and packs a flag word and an optional cue into one notification,
 * delivered at once or through the queue.
 */
#include "cueeditor/grid/gui/CueBoxEvents.h"

#include <wx/window.h>

wxDEFINE_EVENT(EVT_CUE_PAGE_NOTIFY, wxCommandEvent);
wxDEFINE_EVENT(EVT_CUE_TEXT_PAGE_MOVED, wxCommandEvent);
wxDEFINE_EVENT(EVT_CUE_OBJECT_BAR_CHANGE, wxCommandEvent);

namespace {

wxCommandEvent MakeNotify(unsigned flags, CMainItem* cue)
{
    wxCommandEvent event(EVT_CUE_PAGE_NOTIFY);
    event.SetInt(static_cast<int>(flags));
    event.SetClientData(cue);
    return event;
}

} // namespace

void SendCuePageNotify(wxWindow* target, unsigned flags, CMainItem* cue)
{
    if (!target)
        return;
    wxCommandEvent event = MakeNotify(flags, cue);
    event.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(event);
}

void PostCuePageNotify(wxEvtHandler* target, unsigned flags, CMainItem* cue)
{
    // The queue owns the heap clone, but the cue travels as a bare pointer and must still exist on
    // delivery.
    if (target)
        wxQueueEvent(target, MakeNotify(flags, cue).Clone());
}
