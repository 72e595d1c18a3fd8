// The song library's import and export: the "Import Songs" (or "Export Songs") dialogs,
// and the song library changes they bring.
#pragma once

class wxWindow;

// Runs the import (mode 1) or export (mode 0) dialogs on the open song library, from the
// song record given (-1: no current song). After an import the main window hears of a
// changed library.
void RunSongImport(wxWindow* mainWindow, int mode, int currentRecord = -1);

// File > Import > From Files: the import dialogs.
inline void RunSongImportFromFiles(wxWindow* mainWindow) { RunSongImport(mainWindow, 1); }
