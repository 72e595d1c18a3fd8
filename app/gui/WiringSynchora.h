// The Synchora station's connections: its settings taken from the options, its receive
// thread started with the program, its announcements reaching the engine through the
// main window's queue (0x602), the watchdog on the main window's timer 777, and the
// message box pane (5021) sending through the engine.
#pragma once

class CAppOptions;
class CMainFrame;
class wxWindow;

// Installs the hooks and the message box pane's class. Call once at start-up, before the
// main window is made.
void InstallSynchoraConnections();
// Binds the sync data and the watchdog timer to the main window (start-up, after the
// window was made); the receive thread ends and the timer stops when it goes.
void AttachSynchoraToFrame(CMainFrame* frame);
// The sync settings dialog on the options' sync fields; after OK they hold the result and,
// with refreshDeck, the sync service restarts or stops when that is needed. False on
// Cancel.
bool ShowSynchoraSettingsDialog(wxWindow* parent, CAppOptions& options, bool refreshDeck);
// After the options' sync fields went from before to after (the settings dialog's Apply):
// the sync service restarts or stops when the switch, the server or the recent-list
// length changed.
void RestartSynchoraIfChanged(const CAppOptions& before, const CAppOptions& after);
