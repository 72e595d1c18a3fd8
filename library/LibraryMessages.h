// Texts and message boxes of the song library code.
#pragma once

#include "platform/MessageBox.h"

#include <wx/string.h>

// String ids of the program's string table used by the library code.
enum LibraryStringId : int {
    IDS_CANNOT_OPEN_DATABASE = 103,
    IDS_DATABASE_ERROR = 104,
    IDS_NO_ERROR_INFORMATION = 32832,
    IDS_UNSPECIFIED_ERROR = 32833,
    IDS_CONVERT_OLD_LIBRARY = 51732,
    IDS_INACCESSIBLE_LIBRARY = 51824,
    IDS_UNEXPECTED_SONG_FORMAT = 51771,
};

// The English text of a string id of the list above.
wxString LibraryString(int id);

// A message box with the program's caption; returns the button pressed.
int ShowLibraryMessageBox(const wxString& text, unsigned type);
int ShowLibraryMessageBoxId(int id, unsigned type);

// "Database error." with the stop icon: how write paths report a failed database call.
void ShowDatabaseErrorBox();
