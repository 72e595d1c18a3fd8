// The song library's upkeep in the running program: back up, restore, compact and
// repair from the main window's menus and the Songs settings page, and the backup when
// the main window closes.
#pragma once

#include <wx/string.h>

class wxWindow;

// The menu commands (heard by the application), the settings page's buttons and the
// upkeep's hooks. Before the options are loaded.
void InstallSongLibraryUpkeep();
// The backup on close of the main window, when the Songs settings ask for one.
void AttachSongLibraryUpkeep(wxWindow* mainWindow);

// A backup (or, with archive, an archive) of the library into the backup folder of the
// settings, with its progress window and its boxes; true when it was made (its path in
// made, when given).
bool BackUpSongLibrary(bool archive, wxString* made = nullptr);
// The "Restore Song Library" dialog and the restore it asks for.
void RestoreSongLibraryFromBackup();
// The connection dialog in import mode: the set-up assistant's search for a library of
// the previous version to import from. True with its path.
bool FindEarlierSongLibrary(wxWindow* parent, const wxString& startPath, wxString& path);
