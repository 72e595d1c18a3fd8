// Why the song library does not open, and the cures: the steps of the connection
// dialog, the search for library files on this computer, and putting a found library
// (or the empty one) at the configured place.
#pragma once

#include "model/ScriptProperties.h"

#include <wx/string.h>

#include <functional>
#include <vector>

class CDbSession;

// The steps of the connection dialog.
enum SongLibraryConnectionStep : int {
    CONNECT_UNABLE = 0,
    CONNECT_MISSING_DRIVE = 1,
    CONNECT_MISSING_FILE = 2,
    CONNECT_SEARCHING = 3,
    CONNECT_USE_FOUND = 4,
    CONNECT_USE_BACKUP = 5,
    CONNECT_CREATE_NEW = 6,
    CONNECT_READ_ONLY = 7,
    CONNECT_READ_ONLY_FIXED = 8,
    CONNECT_READ_ONLY_MANUAL = 9,
    CONNECT_CORRUPTED = 10,
    CONNECT_CORRUPTED_RESTORE = 11,
    CONNECT_CORRUPTED_CREATE_NEW = 12,
};

// 4 when table Songs has a column ModificationTime, else 3 when it has a column Cue,
// else 0 (not a song library).
int GetSongLibraryVersion(CDbSession& session);
// The version of a library file of ours or of an old Jet library; -1 when it does not open.
int GetSongLibraryFileVersion(const wxString& path);

// The mount points of this computer (from /proc/self/mounts).
std::vector<wxString> CurrentMountPoints();
// True when the path lies on a volume folder (below /media, /run/media or /mnt) that
// no mounted file system holds: the drive is missing.
bool IsOnUnmountedVolume(const wxString& path, const std::vector<wxString>& mountPoints);

// The step that the first Next of the dialog leads to for the library path.
int DiagnoseSongLibrary(const wxString& path, const std::vector<wxString>& mountPoints = CurrentMountPoints());

// Gives the owner write permission back and tries the file again: step 8 (fixed), 9
// (the mode cannot be changed, or the file still only opens for reading) or 10. The mode
// change is the system's unless one is given.
using ModeChange = std::function<bool(const wxString& path, unsigned mode)>;
int FixReadOnlySongLibrary(const wxString& path, const ModeChange& changeMode = {});

// The folders the search walks, in order: the default and (when it differs) the current
// user data folder, "My Canta" at the root of each mounted volume, the temporary folder.
std::vector<wxString> SongLibrarySearchFolders(const wxString& defaultUserData, const wxString& currentUserData,
                                               const std::vector<wxString>& mountPoints, const wxString& tempFolder);

// Every song library (".db", and old ".mdb" ones) in the folders and their subfolders,
// links to folders not followed. Each record's type name is "v3" or "v4". The status is
// told each folder as it is entered.
std::vector<CFileData> SearchSongLibraries(const std::vector<wxString>& folders,
                                           const std::function<void(const wxString& folder)>& status = {});

// Makes a copy of source the library file at target: the copy is made beside the target
// first; only once it is complete does the old library become target + ".bak" (an older
// ".bak" replaced). The target's folder is made when missing. False (the old library and
// its ".bak" untouched) when the copy fails.
bool ReplaceLibraryFile(const wxString& source, const wxString& target, wxString* error = nullptr);
