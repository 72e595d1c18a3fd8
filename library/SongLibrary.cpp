/*
 * Keeps the one library state, made on the first call of TheSongLibrary, and answers from its
 * flags and session whether the library can be used.
 */
#include "library/SongLibrary.h"

#include <sqlite3.h>

void CSongLibraryState::SetLocked(bool locked)
{
    m_locked = locked;
    if (SongLibrarySession.IsOpen()) SongLibrarySession.SetWriteLocked(locked);
}

void CSongLibraryState::Close()
{
    SongLibrarySession.Close();
    SongLibraryReady = false;
}

void CSongLibraryState::ReleaseCache()
{
    if (sqlite3* db = SongLibrarySession.Handle())
        sqlite3_db_release_memory(db);
}

CSongLibraryState& TheSongLibrary()
{
    static CSongLibraryState state;
    return state;
}

bool IsSongLibraryAvailable(unsigned mask)
{
    const CSongLibraryState& lib = TheSongLibrary();
    // The lock is tested first and can only refuse: SONGLIB_WRITABLE alone ends in the default
    // case, false even for an unlocked library.
    if ((mask & SONGLIB_WRITABLE) && lib.IsLocked()) return false;
    const bool ready = lib.SongLibraryReady;
    const bool open = lib.SongLibrarySession.IsOpen();
    switch (mask & (SONGLIB_READY | SONGLIB_OPEN)) {
    case SONGLIB_READY | SONGLIB_OPEN: return ready || open;
    case SONGLIB_READY: return ready;
    case SONGLIB_OPEN: return open;
    default: return false;
    }
}
