// Backups and archives of the song library: copies kept in the backup folder, of which
// only the newest few backups stay (archives, made before a restore, are never pruned),
// and the restore of the library from one of them.
#pragma once

#include "library/LibraryFiles.h"
#include "model/ScriptProperties.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <vector>

// The name of a backup (or archive) of the library made at that local time.
wxString SongBackupFileName(const wxString& folder, const wxString& libraryPath, bool archive, const wxDateTime& when);

// The backups (or archives) in the folder, in the order the folder lists them.
std::vector<CFileData> ListSongLibraryBackups(const wxString& folder, bool archive);
// True when the folder holds at least one backup or archive.
bool HasSongLibraryBackups(const wxString& folder);

enum class SongBackupResult {
    Skipped,      // no backup folder or no library file: nothing to copy, nothing to say
    Made,
    FolderFailed, // the backup folder could not be made
    CopyFailed,
};
struct SongBackupOutcome {
    SongBackupResult result = SongBackupResult::Skipped;
    // The backup made, or the one that failed; the folder for FolderFailed.
    wxString path;
};

// Copies the library into the backup folder as a consistent copy of the database (what
// was committed when the copy began, also while another program writes), written under
// a temporary name and renamed, then left read-only. Only after it exists are the oldest
// backups pruned so that `keep` remain (archives are never pruned).
SongBackupOutcome MakeSongLibraryBackup(const wxString& libraryPath, const wxString& folder, int keep, bool archive,
                                        const LibraryCopyProgress& progress = {},
                                        const wxDateTime& when = wxDateTime::Now());

// Deletes the oldest backups of the folder (by modification time, equal times in the
// folder's order) so that at most `keep` remain.
void PruneSongLibraryBackups(const wxString& folder, int keep);

// A consistent copy of a database file at target (through a temporary file, renamed);
// a file that is no database is copied as it stands. The copy gets the mode given.
bool CopyDatabaseFile(const wxString& source, const wxString& target, unsigned mode,
                      const LibraryCopyProgress& progress = {}, wxString* error = nullptr);

// True when another connection holds the database file (an exclusive lock cannot be had
// at once). A missing file is not in use.
bool IsDatabaseFileInUse(const wxString& path);

// Puts a copy of source at the library path (the old file stays whole until the copy is
// complete; the journal files of the old one go with it). The new file is writable.
bool ReplaceSongLibraryFile(const wxString& source, const wxString& libraryPath,
                            const LibraryCopyProgress& progress = {}, wxString* error = nullptr);

// What backups, archives, restores and compactions killed midway (kill -9, power loss)
// left: the hidden copies and their journals beside the library and in the backup folder
// (either may be empty), and the compacted copy and its journal beside the library. Copies
// under way are left alone. Each backup and restore does this for its own folder; the
// program does it for both at start.
void RemoveSongLibraryLeftovers(const wxString& libraryPath, const wxString& backupFolder);
