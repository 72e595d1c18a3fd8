// The application's side of the Settings dialog: the Settings command and what the
// dialog's pages reach in the running program.
#pragma once

#include <wx/string.h>

class CQuilletApp;
class wxWindow;

// The song library file chooser: the program's open dialog over "*.db" libraries,
// starting at the given library. True with the chosen file.
bool ChooseSongLibraryFile(wxWindow* parent, const wxString& start, wxString& chosen);

// Points the Settings dialog's hooks at the application's services.
void InstallSettingsHooks(CQuilletApp& app);

// The Settings command: the dialog on a working copy of the options, at the page.
void RunSettingsDialog(CQuilletApp& app, int page);

// After the Song Library page applied: the placeholder folders are read again.
void OnTextSettingsApplied(CQuilletApp& app);
