// The script view's whole-script passes in the running program: Check Media Files and
// Repaginate Text Cues on the view, and the passes the application starts (a script
// opened, the output changed shape, a song changed in the library).
#pragma once

#include <functional>

class CReportView;
class CScriptChecks;

// Makes the view's passes and binds Check Media Files (32982) and Repaginate Text Cues
// (33409) to the view.
void InstallScriptChecks(CReportView& view);
// The passes of the program's script view; null while there is none.
CScriptChecks* GetScriptChecks();
// The application fills the hooks that reach its dialogs, options and song library;
// called for every script view made from then on.
void SetScriptChecksConfigurer(std::function<void(CScriptChecks&)> configure);

// A pass of the script view runs, perhaps waiting on a box or dialog: its script must not
// be closed under it.
bool ScriptPassRunning();
// Runs the action now when no pass runs; otherwise the running passes are asked to stop
// and the action (a New or an Open) runs once they have ended.
void RunWhenScriptPassesEnded(std::function<void()> action);
