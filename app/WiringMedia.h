// Joins the media handles, the media layers and the monitor configuration to the rest
// of the program: the probe object made at start-up, the "VideoSettings" flags, the DVD
// probe for clip lengths, the windows that show each capture device, and the "Display"
// options, the main output's size and the start-up services of the monitor
// configuration. The window side (app/gui/WiringMonitors.h) adds the display list.
#pragma once

#include <wx/string.h>

class CAppOptions;
class IMediaLayerOwner;
struct CDisplayOptions;
struct CMonitorConfigHooks;

// Media connections. Runs once the settings are loaded and the probe object was made
// (ProbeVideoControl): the flags come from the loaded settings.
void InstallMediaConnections();

// The entry of the capture-device window table for a device of the options record's
// capture-device list (exact name); null for a device not in the list. The entry holds
// the window that shows the device now.
IMediaLayerOwner** FindCaptureDeviceWindow(const wxString& deviceName);

// The "Display" values the configuration works on, between the options record and the
// configuration's own copy.
void CopyDisplayOptions(const CAppOptions& from, CDisplayOptions& to);
void CopyDisplayOptions(const CDisplayOptions& from, CAppOptions& to);

// The configuration's connections to the options record (re-read from the profile on
// every refresh, written back after every change) and to the main output size of every
// part. The display list is left to the caller.
CMonitorConfigHooks MakeMonitorConfigHooks();

// Gives the program's configuration these hooks and makes the services
// RefreshMonitorConfig and ApplyMonitorLayout run its Refresh and Apply.
void InstallMonitorConfig(const CMonitorConfigHooks& hooks);
