// The rules of the play box that need no window: which deck a box belongs to, which
// media slots it lists, its volume scale, the CD track commands, the texts of its
// position labels and tips, and where its controls go.
#pragma once

#include "firing/MediaMotion.h"

#include <wx/string.h>

#include <cstdint>
#include <vector>

// Control ids of a play box and its timer.
enum PlayBoxControlId : int {
    kPlayBoxOptions = 5900,
    kPlayBoxPlay = 5901,
    kPlayBoxStop = 5902,
    kPlayBoxVolume = 5903,
    kPlayBoxPosition = 5904,
    kPlayBoxElapsed = 5905,
    kPlayBoxRemaining = 5906,
    kPlayBoxSource = 5907,
    kPlayBoxTimer = 5908,
};
inline constexpr int kPlayBoxTimerMs = 250;
inline constexpr int kPlayBoxFadeMs = 3000;

// Owners of media slots as play boxes know them.
enum PlayBoxOwner : int {
    kOwnerScript = 2000,
    kOwnerLyricsDeck = 2001,
    kOwnerBibleDeck = 2002,
    kOwnerFileDeck = 2003,
    kOwnerCueDeck = 2004,
    kOwnerAudioDeck = 2005,
};

// The application's "Apply Fades" and the CD track menu of a play box.
enum PlayBoxTrackCommandId : int {
    kApplyFadesCommand = 40260,
    kTrackSeparator1 = 40261,
    kPreviousTrackCommand = 40262,
    kNextTrackCommand = 40263,
    kTrackSeparator2 = 40264, // track n has the id 40264 + n
    kLastPlayBoxCommand = 41000,
};

// Source kinds of a play box.
enum PlayBoxSourceKind : int { kSourceMediaSlots = 0, kSourceAudioCD = 1 };

// The audio deck's CD player with what the track menu needs besides the transport.
class ICDTrackPlayer : public ICDPlayer {
public:
    virtual int GetTrackCount() = 0;
    virtual void SeekToTrack(int track) = 0;

protected:
    ~ICDTrackPlayer() = default;
};

// The owner a box's host stands for: a deck pane's id (or its pane key's kind id) gives
// its deck owner, anything else the script.
int PlayBoxOwnerOfHostId(int hostId);
// A slot's owner id as compared with a box's owner.
int NormalisedSlotOwner(int slotOwner);
// A slot of owner 0 belongs to every box.
bool IsSlotListedFor(int slotOwner, int boxOwner);

// What the script's box knows of one of its entries when the script's selection changes.
struct PlayBoxEntryFacts {
    wxString mediaName;          // the file the entry plays
    bool onOutput = false;       // a "Now Playing" entry: it plays on the output
    bool ofSelectedCue = false;  // the selected cue's medium in a Preview picture box
};
// The entry the script's box takes after the selection changed: the selected cue's
// medium in a Preview box, unless the output plays that medium too (then, as after a
// fire, entry 0, which the output's newest medium holds). -1 without entries.
int EntryForSelectedCue(const std::vector<PlayBoxEntryFacts>& entries);

// The level applied for a slider level under the master percent.
int ScaledVolumeLevel(int level, int masterPercent);
// The percentage the volume tip shows for a slider position (0 top .. 10000 bottom).
int VolumeTipPercent(int sliderPosition);

// The track a track command goes to, or 0 when it does nothing.
int TrackCommandTarget(int commandId, int currentTrack, int trackCount);

// The elapsed and remaining texts of the position labels.
struct PlayBoxTimes {
    wxString elapsed;
    wxString remaining;
};
PlayBoxTimes FormatPlayBoxTimes(int32_t position, int32_t start, int32_t end, bool embeddedPlayer);
// The upper end of the position slider's range.
int32_t PositionSliderMaximum(int32_t start, int32_t end, bool embeddedPlayer);

// Layout metrics of a play box in pixels of the screen.
struct PlayBoxMetrics {
    int buttonIcon = 24;
    int playIcon = 32;
    int topRow = 24;
    int labelHeight = 14;
    int gap = 12;
    int margin = 4;
    int bottomRow = 24;
    int volumeWidth = 20;
    int two = 2;
};
// The metrics scaled by a screen scaling function.
PlayBoxMetrics ScalePlayBoxMetrics(int (*scale)(int));

struct PlayBoxRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const PlayBoxRect&, const PlayBoxRect&) = default;
};
struct PlayBoxLayout {
    PlayBoxRect volume, position, elapsed, remaining, source, options, play, stop;
};
PlayBoxLayout ComputePlayBoxLayout(int left, int top, int right, int bottom, const PlayBoxMetrics& m);
