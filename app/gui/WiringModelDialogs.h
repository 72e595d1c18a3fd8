// The script document's dialogs joined to the application: the services they ask for,
// and the Packer and Script Properties commands over the open script.
#pragma once

class CQuilletApp;

void InstallModelDialogHooks(CQuilletApp& app);
// True when the command was taken (a script is open).
bool RunModelDialogCommand(CQuilletApp& app, int commandId);
