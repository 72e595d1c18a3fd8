// The soundtracks of the live output: its own soundtrack layer and the extra layers
// that cue soundtracks, page soundtracks and the audio decks play in, each keyed by what
// it plays. Which layer a soundtrack opens in, which soundtracks end with their cue or
// page, and how a sound-control cue acts on what is listed in "Now Playing". The window
// owns the layers and lists them; these rules need no display.
#pragma once

#include "output/MotionManager.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CMainItem;
class CMediaData;
struct CLoopCommand;

using CExtraLayers = std::vector<std::unique_ptr<CMotionManager>>;

// The first pane id of the audio decks; every id from here on is one.
constexpr int kFirstAudioDeckSenderId = 501700;
inline bool IsAudioDeckSender(int senderId)
{
    return senderId >= kFirstAudioDeckSenderId;
}

// The own layer when its key is `key`, else the first extra layer with it, else null.
CMotionManager* FindLayerByKey(CMotionManager& own, CExtraLayers& extra, const CLayerKey& key);
// Index of the first extra layer with the key, or -1.
int FindExtraLayerByKey(const CExtraLayers& extra, const CLayerKey& key);
// Index of the extra layer that owns the handle, or -1.
int FindLayerOfHandle(CExtraLayers& extra, const CMediaHandle* handle);
// The first extra layer (from the back when asked) whose key item is `item`, or whose
// key item divided by 1000 is (the pages of a cue), or null.
CMotionManager* FindExtraLayerByItem(CExtraLayers& extra, int32_t item, bool backwards);
// Index of the first extra layer that plays a MIDI file, or -1.
int FindMidiExtraLayer(CExtraLayers& extra);

// How a soundtrack opens: in the window's own soundtrack layer, and in a given layer.
struct CSoundtrackOpeners {
    std::function<bool(CMediaData& media, const CLayerKey& key)> openOwn;
    std::function<bool(CMotionManager& layer, CMediaData& media, const CLayerKey& key)> openInLayer;
};

// Opens a soundtrack where it belongs: an audio deck's extra layer, the own layer for a
// soundtrack that ends with its cue (the cue's own record), or a new extra layer. The
// layer to list in "Now Playing", or null when it did not open (no layer is left
// behind then).
CMotionManager* OpenOutputSoundtrack(CMotionManager& own, CExtraLayers& extra, CMediaData& media,
                                     const CLayerKey& key, int senderId, const CSoundtrackOpeners& openers);

// What closing ended soundtracks does to the window.
struct CSoundtrackClosing {
    // -1 the own layer, else the index of an extra layer.
    std::function<void(int index)> closeSoundtrack;
    // A medium ended (item number, layer kind 2).
    std::function<void(int32_t item, int kind)> mediaFinished;
};

// Before a fire is shown: closes the soundtracks of the shown cue and its pages that end
// with them, as far as the new fire leaves them behind. `oldNotify` is the notification
// window of the shown cue's keys; `sameGroup` the output's same-group flag.
void CloseEndedSoundtracks(CMotionManager& own, CExtraLayers& extra, const CSoundtrackClosing& closing,
                           const CMainItem* item, const CMainItem* shown, const void* oldNotify, bool continuation,
                           int oldGroupStart, int oldPage, bool sameGroup);

// A sound-control command on the listed layers that have sound loaded: all of them, or
// those whose key is the command's target (item, page, `notify`).
void ApplySoundControl(const std::vector<CMotionManager*>& nowPlaying, const CLoopCommand& command,
                       const void* notify);
