// The small windows of firing and playback: the library backup question at start-up and
// what the panic button pane and the play bar's panic buttons need of the application.
#pragma once

void InstallPopupConnections();
