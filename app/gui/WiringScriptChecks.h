// Start-up of the script view's whole-script passes: the missing-media notice and its
// folders, the options they read, the overlay size, the song library's passes, and the
// checks that follow an opened script and an output of another shape.
#pragma once

class CDeckFiles;

void InstallScriptChecksConnections();
// The cue deck's lyric passes (after an open, before each save) run under an update
// dialog of their own, captioned with the deck's place.
void InstallCueDeckLyricOps(CDeckFiles& files);
// The main output changed its rectangle: the script view asks whether to paginate its
// text again (a new aspect outside the overlay mode) and refreshes its media pictures.
void ScriptViewOutputShapeChanged(bool aspectChanged, int displayMode);
