// The check list of the library's song groups that the song dialogs and the import
// options fill.
#pragma once

class wxListCtrl;

// Empties the list and fills it with every song group of the open library, by name (the
// group id as item data); selects the first row. Stays empty without an open library; a
// database error says "Database error." and keeps the rows read until then.
void FillSongGroupsList(wxListCtrl* list);
