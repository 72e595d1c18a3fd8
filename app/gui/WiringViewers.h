// The viewers and their preview engines: the viewer panes of the main window, what the
// engines ask of the decks, the script view and the live output, and the calls of the
// fire path, the keyed messages and the screen copy that reach the engines.
#pragma once

struct CMonitorHooks;

void InstallViewerConnections();
// The live output asks whether a viewer shows the program and has the mirroring
// pictures redrawn after each screen copy.
void AddViewerMonitorHooks(CMonitorHooks& hooks);
