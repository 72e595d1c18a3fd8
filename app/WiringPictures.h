// Start-up of the item pictures: the PDF page counter and viewer check of PDF cues.
#pragma once

// Gives the cue model its PDF page counter (the pages drawn into the thumbnail cache,
// else the header scan) and the viewer check, so PDF cues get their pages and fire.
void InstallPictureConnections();

class CAppOptions;
// The thumbnail cache under the user data folder and the remote interface's cue preview
// pictures ("ServerOn"), from the options; again whenever the options change.
void ApplyPictureOptions(const CAppOptions& options);
