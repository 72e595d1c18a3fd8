// The lyric cue's song written back to the song library when the cue properties box
// applies: a renamed song is saved as a new record and its old record deleted in one
// transaction, so the library keeps either both changes or neither.
#pragma once

#include <wx/string.h>

#include <functional>

class CLyricItem;

// False when Apply must stop: no title or song id (51820), the new title and id taken by
// another song (51731), or the save failed. A song the library does not hold and that was
// not renamed, and a locked library, save nothing and give true.
bool SaveEditedSong(CLyricItem& song, const wxString& titleAtLoad, const wxString& songIdAtLoad);

// Whoever lists songs hears of a song the box saved, by its saved title and song id
// (installed by the application; none: nobody is told).
using EditedSongSavedHandler = std::function<void(const wxString& title, const wxString& songId)>;
void SetEditedSongSavedHandler(EditedSongSavedHandler handler);
void NotifyEditedSongSaved(const CLyricItem& song);
