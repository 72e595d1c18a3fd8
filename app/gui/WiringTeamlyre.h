// The Teamlyre planning service in the program: its settings and set data are read at
// start-up and written when the main window goes.
#pragma once

void InstallTeamlyreConnections();
