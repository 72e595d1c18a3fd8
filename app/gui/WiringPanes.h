// The docked cue panes and their preview engines: the placeholder panes of the pane
// table and the fade presets of the options.
#pragma once

void InstallPaneConnections();
