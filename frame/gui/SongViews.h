// The song library's change message (0x593) and the song views that hear of it.
#pragma once

#include <wx/event.h>

#include <functional>

class wxWindow;

// To the main window: the song library changed (0x593). The int is the reason (0 a group
// was added, 1 one was deleted, 2 the library changed as a whole), the extra long the
// group's index in name order. The frame hands both to every registered song view.
wxDECLARE_EVENT(EVT_SONG_LIBRARY_CHANGED, wxCommandEvent);
inline constexpr int ID_SONG_LIBRARY_CHANGED_MESSAGE = 0x593;

// The windows that list songs or song groups (the song finder pages, the cue
// properties box) register here to hear of library changes.
using SongViewRefresh = std::function<void(int reason, int index)>;
void RegisterSongView(const void* view, SongViewRefresh refresh);
void UnregisterSongView(const void* view);
// Hands the change to every registered view, in registration order.
void RefreshSongViews(int reason, int index);
// Posts EVT_SONG_LIBRARY_CHANGED to the window.
void PostSongLibraryChangedEvent(wxWindow* target, int reason, int index);
