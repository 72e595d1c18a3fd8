// Start-up of the presentation cues: LibreOffice as the converter (the mode of the
// options, its version and helper profile), the progress of making slide pictures, the
// presentation editor, and the live output's slide-show layer.
#pragma once

void InstallSlideShowConnections();
// The office gets ready before a presentation cue of the script is fired: it starts once
// the script holds one, and the next cue's file is opened for its show (the script's
// cues or its next cue changed).
void ReadyScriptSlideShows();
