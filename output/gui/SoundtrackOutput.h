// The soundtrack side of the live output window over its own soundtrack layer, its extra
// layers and the layers it listed in "Now Playing": the window's OpenSoundtrackLayer,
// CloseEndedSoundtracks, ApplySoundControl and the layer look-ups answer through these.
#pragma once

#include "output/MotionManager.h"

#include <cstdint>

class CMainItem;
class CMediaData;
class CMonitorWnd;
class CPreviewWnd;

// Opens a soundtrack into a layer of the window (not the window's own soundtrack
// layer), with the window's rules for previews, play ranges and MIDI.
bool OpenSoundtrackInLayer(CPreviewWnd& window, CMotionManager& layer, CMediaData& media, const CLayerKey& key);

// Opens the soundtrack where it belongs (an audio deck's layer, the own layer, a new
// extra layer). The layer to list in "Now Playing", or null when it did not open.
CMotionManager* OpenMonitorSoundtrack(CMonitorWnd& window, CMediaData& media, const CLayerKey& key, int senderId);

// Closes the soundtracks that end with the shown cue, its page or its stanza before
// `item` is shown (reporting the cue's own as finished).
void CloseEndedMonitorSoundtracks(CMonitorWnd& window, const CMainItem* item, const CMainItem* shown,
                                  const void* oldNotify, bool continuation, int oldGroupStart, int oldPage);

// The sound-control command of `item` (its command record, when that is one) on the
// layers the window listed.
void ApplyMonitorSoundControl(CMonitorWnd& window, const CMainItem* item);

// Look-ups over the own soundtrack layer and the extra layers.
CMotionManager* FindMonitorLayerByKey(CMonitorWnd& window, const CLayerKey& key);
int FindMonitorExtraLayerByKey(CMonitorWnd& window, const CLayerKey& key);
int FindMonitorLayerOfHandle(CMonitorWnd& window, const CMediaHandle* handle);
CMotionManager* FindMonitorExtraLayerByItem(CMonitorWnd& window, int32_t item, bool backwards);
// The index CloseSoundtrack(-2) closes: the first extra layer that plays MIDI, or -1.
int FindMonitorMidiLayer(CMonitorWnd& window);
