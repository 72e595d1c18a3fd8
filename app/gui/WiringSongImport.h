// File > Import > From Files: the song files or song libraries the user chooses are
// imported into the song library, and the results are shown.
#pragma once

class wxWindow;

// Asks for the files and imports them; the main window hears of a changed library.
void RunSongImportFromFiles(wxWindow* mainWindow);
