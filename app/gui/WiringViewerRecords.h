// The viewer records joined to the windows: the main window's workspace, which of its
// deck panes are open, and the "Viewer Properties" dialog; with the core connections of
// app/WiringViewers.h (the engines and panes: app/gui/WiringViewers.h).
#pragma once

struct CAppServices;

// Runs before start-up prepares the viewer names.
void InstallViewerRecordWindowConnections(CAppServices& services);
