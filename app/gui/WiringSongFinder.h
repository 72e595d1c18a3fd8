// The song finder in the running program: the quick song deck's pane, its lyric cue,
// the search options, and the song-library changes every finder page answers.
#pragma once

#include <wx/string.h>

void InstallSongFinderConnections();
// A library song was saved with a new modification time (the library's time text).
void SongFinderSongTimeChanged(const wxString& title, const wxString& songId, const wxString& time);
