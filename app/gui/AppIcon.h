// The program's icon (resource 128) in the sizes a desktop shows.
#pragma once

class wxIconBundle;

// The icon at 16, 24, 32, 48, 64, 128 and 256 pixels.
const wxIconBundle& GetApplicationIcons();

// Makes the icon every window's own unless it sets another: the main window, the output
// windows' task-bar entries and the dialogs.
void InstallApplicationIcon();
