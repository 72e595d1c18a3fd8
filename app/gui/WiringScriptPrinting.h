// Start-up of the script view's printing and Convert commands: the print settings and
// the export folders live in the application's options.
#pragma once

void InstallScriptPrintingConnections();
