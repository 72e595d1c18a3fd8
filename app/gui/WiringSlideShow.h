// Start-up of the presentation cues: LibreOffice as the converter (the mode of the
// options, its version and helper profile), the progress of making slide pictures, the
// presentation editor, and the live output's slide-show layer.
#pragma once

void InstallSlideShowConnections();
