// The main window and the script view as the application wires them: the windows live
// in frame/gui; the application installs what they need of it (profile stores, window
// placement, options, the firing routines and the Escape hot key).
#pragma once

#include "frame/gui/MainFrame.h"
#include "frame/gui/ReportView.h"

#include <wx/docview.h>

class CQuilletApp;
class IScriptViewCommands;

// What the application's commands ask of the script view; null while there is none.
IScriptViewCommands* GetScriptViewCommands();

// Installs the main window's and the script view's hooks, and makes the script view
// what the application's commands drive; called once at start-up, before the main
// window is made.
void InstallMainWindowHooks(CQuilletApp& app);
