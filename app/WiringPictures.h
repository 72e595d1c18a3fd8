// Start-up of the item pictures: the PDF page counter and viewer check of PDF cues.
#pragma once

// Gives the cue model its PDF page counter (the pages drawn into the thumbnail cache,
// else the header scan) and the viewer check, so PDF cues get their pages and fire.
void InstallPictureConnections();
