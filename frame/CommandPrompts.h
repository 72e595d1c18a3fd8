// The prompts of the main window's commands: the line the status bar shows while the
// pointer rests on a command of a menu. Only the insert commands have one.
#pragma once

#include <wx/string.h>

// The string id of the command's prompt; 0 for a command without one.
unsigned GetCommandPromptId(int command);
// The prompt in the interface language; empty for a command without one.
wxString GetCommandPrompt(int command);
