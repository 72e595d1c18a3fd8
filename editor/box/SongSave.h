// The lyric cue's song written back to the song library when the cue properties box
// applies: a renamed song is saved as a new record and its old record deleted in one
// transaction, so the library keeps either both changes or neither.
#pragma once

#include <wx/string.h>

class CLyricItem;

// False when Apply must stop: no title or song id (51820), the new title and id taken by
// another song (51731), or the save failed. A song the library does not hold and that was
// not renamed, and a locked library, save nothing and give true.
bool SaveEditedSong(CLyricItem& song, const wxString& titleAtLoad, const wxString& songIdAtLoad);
