// The docked cue panes and their preview engines: the placeholder panes of the pane
// table, the fade presets of the options and the template gallery over a pane's frame
// 1738.
#pragma once

void InstallPaneConnections();
// The cue panes' template gallery over their frame 1738 (part of the above).
void InstallPaneTemplateGallery();
