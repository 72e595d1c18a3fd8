// The medium selected in the main window's "Now Playing" box: the media transport
// commands play, pause and stop it, their enabling reads its state, and the play bar's
// position display shows where it is.
#pragma once

#include <functional>

struct CAppCommandHooks;
class CMotionManager;

// Points the commands' "Now Playing" layer and media transport at the media layer
// (a CMotionManager) that `selection` gives; null when none is selected.
void InstallNowPlayingCommands(CAppCommandHooks& hooks, std::function<void*()> selection);

// Start-up: the commands follow the main window's selection, and the play bar reads
// the times of the layers it lists.
void InstallNowPlayingConnections();
// The media layer selected in the "Now Playing" box while the live output lists it.
CMotionManager* NowPlayingLayer();
// Whether the layer holds media a deck's media bar may drive: an embedded player window,
// a sound or an open media stream (a layer that follows another answers for that one).
bool HoldsActiveMedia(CMotionManager& layer);
// The same for one of the live output's own layers only: a layer of any other window
// (a preview, a viewer) is never the output's.
bool IsOutputLayerActive(CMotionManager* layer);
