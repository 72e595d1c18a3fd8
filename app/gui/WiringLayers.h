// The media layers of the live output as the rest of the program sees them: the fire
// managers drive the layers listed in "Now Playing" and the output's layers, the main
// window lists them, and ended media reach the media-complete handlers.
#pragma once

#include <functional>

#include <wx/string.h>

// Who hears that an entry of "Now Playing" (the layer as its key, the title shown) is
// added or removed; start-up points it at the main window's box.
void SetNowPlayingListener(std::function<void(bool add, void* layer, const wxString& title)> listener);

// Connects the layers of the live output with the firing entry, the capture-device list
// and the media-complete handlers. Start-up, after the output windows are added.
void InstallLayerConnections();
