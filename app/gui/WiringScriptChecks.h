// Start-up of the script view's whole-script passes: the missing-media notice and its
// folders, the options they read, the overlay size, the song library's passes, and the
// checks that follow an opened script and an output of another shape.
#pragma once

void InstallScriptChecksConnections();
// The main output changed its rectangle: the script view asks whether to paginate its
// text again (a new aspect outside the overlay mode) and refreshes its media pictures.
void ScriptViewOutputShapeChanged(bool aspectChanged, int displayMode);
