// The user workspaces of the main window: their folder in the user data folder, the
// registry settings of a deleted workspace, and the start-up step that binds the
// workspace list to the main window.
#pragma once

void InstallWorkspaceConnections();
