// Rules of the playlist decks (the audio decks and the cue deck) that need no window:
// the audio decks' numbered profile sections, the tool-bar flags the workspaces exchange
// as six-digit numbers, the CD track rows, the cue deck's next cue for the preview, and
// which way an audio deck's list scrolls under a held drag.
#pragma once

#include "decks/ElementDeck.h"

#include <wx/string.h>

#include <array>
#include <functional>

class CCueEngine;
class CMainItem;

// The audio deck's messages and codes.
inline constexpr int ID_DECK_START_FILE_MESSAGE = 1127;
inline constexpr int ID_TOOLBAR_FLAGS_MESSAGE = 1325;
inline constexpr int ID_DECK_RENAME_MESSAGE = 1537;
inline constexpr int kAudioBarFlagsQuery = 120;
inline constexpr int kAudioBarFlagsApply = 130;
inline constexpr int kCueBarFlagsQuery = 110;
inline constexpr int kCueBarFlagsApply = 111;
inline constexpr int ID_CD_POLL_TIMER = 22;
inline constexpr int kCDPollMs = 1500;
inline constexpr int kAudioDeckRecentCapacity = 10;
inline constexpr int kCueDeckRecentCapacity = 20;
inline constexpr int kCueDeckIndex = 100;

// "" for the first audio deck (index 0), the index in decimal for the others.
wxString AudioDeckSuffix(int deckIndex);
wxString AudioDeckSection(int deckIndex);          // "Audio Deck" + suffix
wxString AudioDeckToolbarSection(int deckIndex);   // "Audio Deck Toolbars" + suffix
wxString AudioDeckRecentSection(int deckIndex);    // "Recent Audio Deck File List" + suffix
// The tool-bar flag keys of an audio deck, in profile order.
const std::array<const char*, 6>& AudioDeckToolbarKeys();

using DeckBarFlags = std::array<bool, 6>;
// One digit per flag: 1 shown, 2 hidden.
int EncodeBarFlags(const DeckBarFlags& flags);
// A digit "1" sets the flag, anything else clears it; a number of other than six digits
// clears the flags it does not reach.
DeckBarFlags DecodeBarFlags(long number);

// "Track 03           04:05".
wxString FormatCDTrackRow(int track, int lengthSeconds);
// "Audio CD (sr0)".
wxString FormatCDDriveEntry(const wxString& drive);

// What the audio deck's Options menu offers in each source mode. In the CD player only
// "Cue Player", "Print Script..." (with tracks), "Help" and "Close"; in the cue player
// everything but "Cue Player", with Save for unsaved changes, Insert Sound for a deck
// that takes edits and Print for a list with cues.
struct AudioDeckMenuState {
    bool cdMode = false;
    bool modified = false;
    bool locked = false;
    bool listEmpty = true;
    bool hasTracks = false;
};
bool IsAudioDeckMenuItemEnabled(int command, const AudioDeckMenuState& state);

// The cue deck's next cue for the preview: from the first selected row (fromSelection)
// or the live row, the cue of the next row that can fire when it is a media cue; at the
// last row, only in Loop (play mode 3) the first row's media cue.
CMainItem* CueDeckNextItem(const CCueEngine& engine, bool fromSelection);
// The current cue and its page (0 when negative); none without a selection.
CMainItem* CueDeckCurrentItem(const CCueEngine& engine, int& page);

// The cue deck's pane title: "Cues", or "Cues: " and the source combo's text.
wxString CueDeckTitle(const wxString& cues, const wxString& source);

// What the cue deck's insert commands need besides a deck that takes edits: "&Lyric..."
// an open song library, "Video Feed..." a present capture device, "Video DVD..." a DVD
// drive with no DVD playing on the output, "&Slideshow..." the slide-show program, "&PDF..."
// a PDF viewer. Empty entries read as available.
struct DeckInsertAvailability {
    ElementAvailability needs;
    std::function<bool()> dvdPlayingOnOutput;
};
bool IsDeckInsertAvailable(int commandId, const DeckInsertAvailability& availability);

// The cue deck's accelerators: Delete 57632; Ctrl+C and Ctrl+Insert 57634; Shift+Delete
// and Ctrl+X 57635; Ctrl+V and Shift+Insert 57637; Ctrl+A 57642; any other key 0.
int CueDeckAcceleratorCommand(int keyCode, bool ctrl, bool shift, bool alt);

// An audio deck scrolls its list while a drag is held within this many pixels (at 96 dots
// per inch) of an edge of the list.
inline constexpr int kDragScrollBand = 10;
// The way the list scrolls at a tick of the drag's scroll timer for a pointer at (x, y) of
// its client area of width by height: -1 toward the top (or left) edge, 1 toward the
// bottom (or right) edge, 0 not along that axis; a pointer outside the area scrolls
// nothing.
struct DragScrollStep {
    int dx = 0;
    int dy = 0;
};
DragScrollStep DragScrollDirection(int x, int y, int width, int height, int band);
