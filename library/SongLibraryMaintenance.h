// Upkeep of the song library file: compaction, and the repairs of groups whose names
// differ only by leading blanks, of songs that lost their stanza rows and of negative
// planning-service ids.
#pragma once

#include <wx/string.h>

class CDbSession;

#include <functional>

// What the upkeep needs of the window side; each is optional.
struct SongLibraryUpkeepHooks {
    // The library changed under the song views (they reload).
    std::function<void()> libraryChanged;
    // Every song finder runs its search again.
    std::function<void()> requerySongFinders;
    // Shows or ends the wait cursor.
    std::function<void(bool busy)> showBusy;
};
void SetSongLibraryUpkeepHooks(SongLibraryUpkeepHooks hooks);
const SongLibraryUpkeepHooks& GetSongLibraryUpkeepHooks();

// Closes the library, compacts the file and, unless compactOnly, reopens it and runs the
// repairs. A file held by another program is refused with a box (the library reopened).
// False when the file is in use or could not be compacted (the library then stays
// closed). The path is the library file's; the library reopens at its own path.
bool CompactAndRepairSongLibrary(const wxString& path, bool quiet, bool compactOnly);

// Merges each group whose name begins with a blank into the group of the same trimmed
// name (letter case ignored) in one transaction; the songs moved are saved again. Returns
// the number of groups removed (0: nothing changed).
int RepairSongGroups();

// Saves again the songs that have no stanza rows although their stored cue holds
// stanzas; returns how many.
int RestoreSongsWithoutVerses();

// After an import that wrote many songs: the open library file is rewritten in place with
// its rows packed. An import leaves room between the rows that depends on how its work fell
// (batches committed by time, documents written into rows that were stored without them,
// index pages split as rows arrived, search indexes left in one piece per batch); packed,
// with each search index merged into one piece, the file's size depends on its songs alone.
// Only when the songs written are at least a quarter of the library and more than a few:
// a handful of songs added to a large library are not worth rewriting the file. Nothing
// happens inside a transaction or on a file that refuses writes; a failure (no room for
// the copy, say) leaves the file as it was. True when the file was packed.
bool CompactAfterBulkImport(CDbSession& session, int storedSongs);
