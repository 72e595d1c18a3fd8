// The remote control's connections: the web server started and stopped by the
// application's services, its settings copied from the options, its answers reaching
// the script view, the live output and the stage display only through the user-interface
// thread, and the discovery responder polled while the server runs.
#pragma once

#include <wx/string.h>

// Installs the services and the remote script's settings. Call once at start-up.
void InstallRemoteControl();

// Stops the server and starts it again from the options (nothing when "ServerOn" is
// off); a failure is logged and kept for the settings page.
void StartRemoteServer();
void StopRemoteServer();
bool IsRemoteServerRunning();
// Why the last start failed; empty after a successful start.
wxString GetRemoteServerStartError();
// Where the server's certificate and key are kept (made at the first start with SSL on).
wxString GetRemoteCertificatePath();
