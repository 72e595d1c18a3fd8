// Reading the song libraries of the Windows versions (Jet ".mdb" files).
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

// Copies the library tables of a Jet library into a new library file of ours, keeping
// their columns and rows as they are; the schema upgrade then brings the copy to the
// current form. The new file is written beside the target and renamed into place.
// False, with no file left behind, when the Jet file cannot be read.
bool ConvertJetLibrary(const wxString& jetPath, const wxString& targetPath);

// The same for every table of a Jet database of another program: the library tables as
// above, any other table with its own name and its columns as they come.
bool ConvertJetDatabase(const wxString& jetPath, const wxString& targetPath);

// The column names of the table (found without regard to case); empty when the file has
// no such table. False when the file cannot be read.
bool ReadJetTableColumns(const wxString& jetPath, const wxString& tableName, wxArrayString& columns);

// The library version of a Jet file: 4 when its Songs table has a ModificationTime
// column, 3 when it has a Cue column, 0 for another database; -1 when it cannot be read.
int GetJetSongLibraryVersion(const wxString& jetPath);
