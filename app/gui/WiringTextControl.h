// The text control's connections at start-up.
#pragma once

// Installs the service that readies the shared hidden text control. Call once at start-up.
void InstallTextControlConnections();
