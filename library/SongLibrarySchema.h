// The tables of the song library, the creation of a new library file, and the one
// routine that opens the library and brings an older file to the current form.
#pragma once

#include <wx/string.h>

#include <vector>

class CDbSession;

// Writes a new empty library of the current form (atomically: a temporary file
// beside it, then renamed). False when the file cannot be written.
bool CreateSongLibraryFile(const wxString& path);

// Sets the page size of a new, still empty library file.
void SetSongLibraryPageSize(CDbSession& session);

// Creates the current tables in an open, empty database.
void CreateSongLibraryTables(CDbSession& session);

// Closes and reopens the library session on the library path and upgrades the file.
// An old Jet library (.mdb) is first converted into a library file of ours beside it
// (same name, ".db"), which becomes the library path. Afterwards the session is open
// and the library ready, or the session is closed and the library not ready.
void UpgradeSongLibrarySchema(bool showErrors);

// Builds the search index and the lookup indexes when the file lacks them. Silent.
void EnsureSongLibraryIndexes(CDbSession& session);

// For as long as it lives, writes of Songs and Verses rows on the session leave the
// search rows of their songs alone (the triggers rebuild them after every write
// otherwise); Rebuild then brings the rows of the songs written up to date, once for
// each song however many rows it wrote. For saves, inside their transaction, so a failure
// undoes the rows and the search rows alike. Database errors raise COLEDBException.
class CSongSearchPause {
public:
    explicit CSongSearchPause(CDbSession& session);
    ~CSongSearchPause();
    CSongSearchPause(const CSongSearchPause&) = delete;
    CSongSearchPause& operator=(const CSongSearchPause&) = delete;

    // Takes a song's rows out of the lyric index, which reads the song's stanzas to find
    // them: before a paused write changes the stanzas of a song that has some.
    void ForgetLyrics(int record);
    void Rebuild(const std::vector<int>& records);

private:
    CDbSession& m_session;
    bool m_wasPaused = false;
    // The file's triggers heed the pause. When they do not all do (the file could not be
    // brought to the current form), nothing is paused: the triggers keep the search rows up
    // by themselves, as they always did.
    bool m_heeded = false;
};

// Deletes the Songs row of the song with that title and song id and its SongGroups
// rows. "Database error." and false on a database failure.
bool DeleteFromSongLibrary(CDbSession& session, const wxString& title, const wxString& songId);

// Stores a song's sync-service GUID (NULL when empty) on the library session.
void StoreSynchoraGuid(int record, const wxString& guid);
