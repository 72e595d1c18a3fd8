// The window side of the monitor configuration's connections: the displays as the
// toolkit reports them, a refresh whenever they change, and the X11 backend that lets
// the program place its output windows on a chosen monitor.
#pragma once

// Makes GTK use its X11 backend (under Wayland through XWayland): Wayland lets no
// program put a window on a monitor of its choice. Must run before the toolkit starts.
void UseX11DisplayBackend();

// Connects the program's monitor configuration to the system's displays, the options
// record, the main output size, the output windows and their cover, the main window and
// the start-up services (RefreshMonitorConfig, ApplyMonitorLayout), and refreshes it when
// the displays change. Every Apply fits the main window to the control display again.
// User-interface thread, once the toolkit runs and before the first RefreshMonitorConfig.
void InstallMonitorConnections();
// The main window (the application's top window) and its floating panes are moved back
// onto the control display, once the window's layout is restored.
void FitMainWindowToControlDisplay();
// Stops following display changes (before the toolkit shuts down).
void RemoveMonitorConnections();
