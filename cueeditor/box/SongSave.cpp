/*
 * Writes an edited song back to the song library and tells one registered listener about it.
 * SaveEditedSong compares the title and id with those at load, then either overwrites the record
 * or, after a rename, adds a new one and deletes the old. The listener hears only of completed
 * saves.
 */
#include "cueeditor/box/SongSave.h"

#include "base/GlobalHelpers.h"
#include "library/OleDb.h"
#include "library/SongLibrary.h"
#include "library/SongLoadSave.h"
#include "library/SongTable.h"
#include "model/LyricItem.h"
#include "platform/MessageBox.h"

#include <ctime>

namespace {
constexpr unsigned kMissingSongData = 51820;        // "A song must have a Song Title and ID. ..."
constexpr unsigned kMissingSongDataCaption = 51822; // "Missing Song Data"
constexpr unsigned kSongExists = 51731;             // "A record with such Title and ID already exists ..."
// A function-local static is built on first use, so the handler can be installed at any point of
// start-up.
EditedSongSavedHandler& SavedHandler()
{
    static EditedSongSavedHandler handler;
    return handler;
}
} // namespace

void SetEditedSongSavedHandler(EditedSongSavedHandler handler)
{
    SavedHandler() = std::move(handler);
}

void NotifyEditedSongSaved(const CLyricItem& song)
{
    // Calling an empty std::function would throw, hence the test.
    if (SavedHandler())
        SavedHandler()(song.SongTitle, song.SongID);
}

bool SaveEditedSong(CLyricItem& song, const wxString& titleAtLoad, const wxString& songIdAtLoad)
{
    song.ModificationTime = static_cast<int64_t>(std::time(nullptr));
    if (song.SongTitle.empty() || song.SongID.empty()) {
        ShowWindowMessageBox(nullptr, LoadResString(kMissingSongData), LoadResString(kMissingSongDataCaption),
                             MB_OK | MB_ICONSTOP);
        return false;
    }
    CSongLibraryState& library = TheSongLibrary();
    // Without an open library, or while it is locked, nothing is saved.
    if (library.IsLocked() || (!library.SongLibraryReady && !library.SongLibrarySession.IsOpen()))
        return true;
    // A change to either one counts as a rename, since the two together find the record.
    const bool renamed = song.SongTitle != titleAtLoad || song.SongID != songIdAtLoad;
    const int existing = FindSongRecordInLibrary(song.SongTitle, song.SongID);
    if (renamed && existing >= 0) {
        ShowMessageBoxId(kSongExists, MB_OK | MB_ICONWARNING);
        return false;
    }
    if (!renamed && existing < 0)
        return true;
    if (!renamed) {
        if (!SaveSongToLibrary(song, false))
            return false;
        NotifyEditedSongSaved(song);
        return true;
    }
    // Both steps share this transaction, and every failure leaves before Commit.
    try {
        CLocalTransaction transaction(library.SongLibrarySession);
        if (!SaveSongToLibrary(song, true))
            return false;
        // Looked up by the values at load, and only after the new record is saved. An old record
        // that is not found does not stop the save.
        const int old = FindSongRecordInLibrary(titleAtLoad, songIdAtLoad);
        if (old >= 0 && !DeleteSongRecord(old, &library.SongLibrarySession))
            return false;
        transaction.Commit();
    } catch (const COLEDBException&) {
        return false;
    }
    // Reached only after the commit, so a listener that reads the library finds the new record.
    NotifyEditedSongSaved(song);
    return true;
}
