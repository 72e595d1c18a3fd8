// The thumbnail thread's connections: started and stopped by the application's
// services, the script view's thumbnail cells asking through it, and its answers
// reaching the script view's rows.
#pragma once

// Installs the services and the script view's thumbnail source. Call once at start-up.
void InstallThumbnailConnections();
