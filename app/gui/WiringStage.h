// The stage display's connections: the options it follows, where its snapshot goes,
// the keyed-message items it lays over the body, and its place in every lay-out of the
// output windows.
#pragma once

struct CMonitorConfigHooks;

// Installs the stage display's hooks and makes each lay-out of the output windows
// (display mode changes, display changes, start-up) place or hide the stage window.
// Call with the monitor configuration's hooks before they are installed.
void AddStageDisplay(CMonitorConfigHooks& hooks);
