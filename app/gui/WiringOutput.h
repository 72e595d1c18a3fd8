// The program's part of the live output: the output windows follow every lay-out of
// the monitor configuration, the firing entry shows its cues and keyed messages there,
// and the fire managers ask the output for its cue and advance.
#pragma once

struct CMonitorConfigHooks;

// Adds the output windows to the lay-out of the monitor configuration, and connects the
// live output window with the firing entry, the fire managers and the options. Before
// the configuration's hooks are installed.
void AddOutputWindows(CMonitorConfigHooks& hooks);
