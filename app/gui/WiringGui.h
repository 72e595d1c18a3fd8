// The window side of the start-up connections: the wait cursor and the resolution of
// the displays, handed to the connections that the core installs.
#pragma once

// Installs every connection between the parts of the program (InstallSubsystemConnections)
// with the window side's parts. User-interface thread, before the options are loaded.
void InstallSubsystemConnectionsGui();
