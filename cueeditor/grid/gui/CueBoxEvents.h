// The messages of the cue properties box as events. A sent message is processed at once
// (ProcessEvent), a posted one queued. Each payload belongs to the event.
#pragma once

#include <wx/event.h>

class CMainItem;

// The page notification: GetInt() the flags, GetClientData() a cue whose outside change
// the box should take (or null).
wxDECLARE_EVENT(EVT_CUE_PAGE_NOTIFY, wxCommandEvent);
// The in-place text editing of a page moved to another page.
wxDECLARE_EVENT(EVT_CUE_TEXT_PAGE_MOVED, wxCommandEvent);
// An object bar is about to change the edited cue: passed on to the preview.
wxDECLARE_EVENT(EVT_CUE_OBJECT_BAR_CHANGE, wxCommandEvent);

// Sends the page notification to a window now (a handler up the parent chain hears it).
void SendCuePageNotify(wxWindow* target, unsigned flags, CMainItem* cue = nullptr);
// Queues it.
void PostCuePageNotify(wxEvtHandler* target, unsigned flags, CMainItem* cue = nullptr);
