// The small windows of firing and playback: the library backup question at start-up and
// what the panic button pane needs of the application.
#pragma once

void InstallPopupConnections();
