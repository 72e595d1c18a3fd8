// Opening media into a media layer: a video file, a DVD title or a live capture device
// into a render slot of the layer's video control, and a soundtrack into a soundtrack
// layer. The windows call these with what they know of themselves; nothing here needs
// a display, so the rules are checked against a recording video control.
#pragma once

#include "output/MotionManager.h"

#include <cstdint>
#include <functional>

class CMediaData;
class IMediaOwner;

// Flags of an open request.
enum : uint32_t {
    LAYER_OPEN_NO_ERROR_BOX = 0x800,
    LAYER_OPEN_REPOSITION = 0x1000,
    LAYER_OPEN_REPOSITION_VIEWS = 0x10000, // the foreground's Flash and PDF views
};

// The window a medium opens in, as far as opening needs it.
struct CLayerOpenWindow {
    IMediaLayerOwner* owner = nullptr;
    // Receives the end of a clip (message 1079).
    wxEvtHandler* clipEnded = nullptr;
    // What the window's video is drawn into; none for a window without a picture of
    // video (the control is still made, so the slots load and answer).
    IRenderTarget* target = nullptr;
    // The item the window shows: media paths are resolved for it.
    const IMediaOwner* item = nullptr;
    bool backgroundVideoRunning = false;
    // Soundtracks keep their play range (the live output only).
    bool appliesPlayRanges = false;
    // (0, 0, width, height) of the window's picture.
    RECT pictureBitmap{};
    // A separate render window of the foreground draws in its own client coordinates.
    // Where the foreground renders into the window's own area this is false and the
    // rectangles stay the window's.
    bool separateRenderCoordinates = true;
    // Where a medium of this size shows in the window (cue type 3, video).
    std::function<RECT(const CMediaData& media)> videoRect;
    // Tells another window to close its soundtrack (it plays MIDI, which one window at a
    // time may).
    std::function<void(IMediaLayerOwner* window)> closeSoundtrackOf;
};

// Loads `media` into `slot` (0 or 1) of the layer. With a host layer the medium plays in
// slot 1 of the host's control; renderWindow (slot 1 only) is a window of its own to
// render into. False when nothing could be loaded (after the load error box, unless
// LAYER_OPEN_NO_ERROR_BOX); true also where the layer rightly stays empty (a device the
// live output shows; an absent disc in a preview). Nothing is played here.
bool OpenLayerMediaInto(CMotionManager& layer, CLayerOpenWindow& window, LONG slot, CMotionManager* host,
                        IRenderTarget* renderWindow, CMediaData& media, uint32_t flags, int deckId);

// Loads a soundtrack into slot 0 of the layer and, outside previews, sets it up and
// plays it. False on any failure, silently.
bool OpenLayerSoundtrack(CMotionManager& layer, CLayerOpenWindow& window, CMediaData& media, const CLayerKey& key);

// The capture devices of the options record with the window that shows each (the same
// lookup the layers close devices with). Installed by the application.
void SetLayerCaptureDeviceLookup(CaptureDeviceLookup lookup);

// The volume of an audio deck (0 to 100) by the deck's id; -1 for an id that is no audio
// deck. Installed by the decks.
void SetAudioDeckVolumeLookup(std::function<int(int deckId)> lookup);
// A soundtrack's volume in hundredths of a decibel: (step - 10) x 1000, scaled by an
// audio deck's volume (-1: none) as MulDiv(volume + 10000, deck, 100) - 10000.
LONG SoundtrackVolume(int volumeStep, int deckVolume);

// The optical zoom of a web page shown `width` pixels wide on an output `outputWidth`
// wide, in percent: in proportion, 100 above 100 or below 1.
int WebZoomPercent(int width, int outputWidth);
