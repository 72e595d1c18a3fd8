// The private events of the song finder, its list, its search box, its title bar and
// its section preview, as the windows of the online services send them.
#pragma once

#include "controls/gui/TitleBarGroup.h"

#include "online/SongFinder.h"

#include <wx/event.h>

// The finder tells its host what the user did: GetInt() the code (FinderNotifyCode),
// GetExtraLong() the value (a source number, a page index or a command), GetClientData()
// the row entry of code 2.
wxDECLARE_EVENT(EVT_FINDER_NOTIFY, wxCommandEvent);
// Enter on a row of the song list, sent to its parent; the event object is the list.
wxDECLARE_EVENT(EVT_SONGLIST_ENTER, wxCommandEvent);
// The search box asks its finder page to search (GetInt(): 1 from the box, 2 also clears
// the section preview).
wxDECLARE_EVENT(EVT_SONGFINDER_SEARCH, wxCommandEvent);
// Data of the sync service for a window (GetInt(): the kind) and an outside service that
// was authorised (GetInt(): the service). Their senders come with the online services.
wxDECLARE_EVENT(EVT_SYNCHORA_DATA, wxCommandEvent);
wxDECLARE_EVENT(EVT_SERVICE_AUTHORISED, wxCommandEvent);
inline constexpr int WM_SYNCHORA_DATA = 0x602;
inline constexpr int WM_SERVICE_AUTHORISED = 0x603;

// Posts the finder notification to a window.
void PostFinderNotify(wxEvtHandler* target, int code, long value, void* entry = nullptr);

// "<what> is not available yet." for the commands whose parts are not in the program.
void ShowNotAvailableYet(const wxString& what);

class CLyricItem;
// Loads a library song for the finder (conversion on); a database failure is reported.
// False when the song does not load.
bool LoadFinderSong(CLyricItem& song, int record);
