// The cue properties box joins the program: made at start-up as a service, reached from
// the script view's Edit Cue, its new cues and clicks, the main window's closing and the
// commands it disables while open.
#pragma once

class CCuePropertiesDialog2;

void InstallCuePropertiesConnections();
// The application's one box; null before start-up made it and after it went.
CCuePropertiesDialog2* TheCuePropertiesBox();
