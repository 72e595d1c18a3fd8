// The one connection of the program to its song library: the file, the session that
// every part of the program uses, and whether the library is ready and writable.
#pragma once

#include "library/OleDb.h"

#include <wx/string.h>

class CSongLibraryState {
public:
    wxString SongLibraryPath;
    CDbSession SongLibrarySession;
    bool SongLibraryReady = false;

    // The LockSongLibrary option: while on, the library file refuses every write.
    void SetLocked(bool locked);
    bool IsLocked() const { return m_locked; }
    // Closes the session and clears the ready flag.
    void Close();
    // Frees the file pages the session keeps cached (read again from the file when next
    // needed): a pass over every song of a large script leaves megabytes of them.
    void ReleaseCache();

private:
    bool m_locked = false;
};

CSongLibraryState& TheSongLibrary();

// Mask bits of IsSongLibraryAvailable.
enum : unsigned { SONGLIB_READY = 1, SONGLIB_OPEN = 2, SONGLIB_WRITABLE = 4 };

// Bit 4: false while the library is locked. Bits 1 and 2 together: ready or open;
// bit 1 alone: ready; bit 2 alone: open. Without bit 1 or 2: false.
bool IsSongLibraryAvailable(unsigned mask);

// The session an operation works on: the given one, or the library session when none.
inline CDbSession& SessionOrLibrary(CDbSession* session)
{
    return session ? *session : TheSongLibrary().SongLibrarySession;
}
