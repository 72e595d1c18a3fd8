// The messages of the edit windows as events: the message number, wParam and lParam
// they carry. Sent ones are handled before the call returns, posted ones are queued.
// 1426 goes as EVT_PREVIEW_ITEM_CHANGED (what the preview's hosts already hear), 1130 as
// the button command of that id (what the Text pane takes its title from), every other
// one as EVT_EDIT_WINDOW_MESSAGE with the message number as the event's id.
#pragma once

#include "output/MotionManager.h"

#include <wx/event.h>

#include <cstdint>

class wxWindow;

wxDECLARE_EVENT(EVT_EDIT_WINDOW_MESSAGE, CPreviewNotifyEvent);
// The preview's in-place editor moves to the previous or next page (Page Up, Page Down,
// the arrows at the first or last line): command events that reach the preview's host.
wxDECLARE_EVENT(EVT_SELECT_PREVIOUS_PAGE, wxCommandEvent);
wxDECLARE_EVENT(EVT_SELECT_NEXT_PAGE, wxCommandEvent);

void SendEditMessage(wxWindow* target, int message, intptr_t wParam, intptr_t lParam = 0);
void PostEditMessage(wxWindow* target, int message, intptr_t wParam, intptr_t lParam = 0);
