// The system's CD layer behind the CD player's command texts: libcdio reads the drives,
// their discs, tracks and lengths; GStreamer's CD source plays the tracks through a volume
// element. Besides the system's drives, CUE sheets of disc images named in the variable
// CANTIVO_CD_IMAGES (separated by ':') are listed as drives under their file names.
// An image is a CUE sheet beside its raw samples of the same name (".bin").
#pragma once

#include "decks/CDAudio.h"

#include <memory>
#include <vector>

// The drives' short names ("sr0", or an image's file name without extension).
std::vector<wxString> ListCDDrives();
// The device path of a drive's short name (an image's CUE sheet); empty when unknown.
wxString CDDrivePath(const wxString& drive);
std::unique_ptr<ICDCommandDevice> MakeSystemCDDevice();
