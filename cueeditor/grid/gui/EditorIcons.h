// The cue editor's small pictures (tabs, labels, the buttons inside its grids), drawn into
// the program by their icon ids.
#pragma once

#include <wx/bmpbndl.h>

// An icon at the small icon size, decoded once; empty when there is none.
wxBitmapBundle LoadEditorIcon(int id);
