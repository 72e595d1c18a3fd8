// The thumbnail thread's connections: started and stopped by the application's
// services, the script view's thumbnail cells asking through it, and its answers
// reaching the script view's rows.
#pragma once

// Installs the services and the script view's thumbnail source. Call once at start-up.
void InstallThumbnailConnections();

// A media file handed to the program (command line, a second start) becomes a cue at
// the end of the open script, one undoable insert; the cues' page copy and paste use
// the system clipboard.
void InstallScriptViewArrivals();
