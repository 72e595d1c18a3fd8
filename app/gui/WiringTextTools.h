// The text tools joined to the program: the palette and operation bar of the cue panes,
// the Text pane's Style... (the "Cue Text Style" dialog) and the program's colour dialog.
#pragma once

void InstallTextTools();
