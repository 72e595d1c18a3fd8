/*
 * Answers the decks' questions from plain arguments: whether a command is available, how a set of
 * flags reads as a number, which cue comes next and which way a drag scrolls. The functions keep
 * no changing state, so they can be called in any order. The two cue lookups only read the engine
 * and return one of its items or null. The command numbers in the switches and the accelerator
 * table have to agree with the ids the menus send.
 */
#include "decks/PlaylistDecks.h"

#include "firing/CueEngine.h"
#include "model/Item.h"

#include <wx/defs.h>

bool IsDeckInsertAvailable(int commandId, const DeckInsertAvailability& availability)
{
    switch (commandId) {
    case 32796: return IsElementAvailable(ElementLyric, availability.needs);
    case 33361: return IsElementAvailable(ElementVideoFeed, availability.needs);
    case 33360:
        // The callback is optional, so it is tested before it is called; without one the DVD
        // counts as not playing. It is asked only once the drive is known to be available.
        return IsElementAvailable(ElementVideoDvd, availability.needs) &&
               !(availability.dvdPlayingOnOutput && availability.dvdPlayingOnOutput());
    case 33053: return IsElementAvailable(ElementSlideShow, availability.needs);
    case 40093: return IsElementAvailable(ElementPdf, availability.needs);
    default: return true;
    }
}

wxString AudioDeckSuffix(int deckIndex)
{
    return deckIndex == 0 ? wxString() : wxString::Format("%d", deckIndex);
}

wxString AudioDeckSection(int deckIndex)
{
    return "Audio Deck" + AudioDeckSuffix(deckIndex);
}

wxString AudioDeckToolbarSection(int deckIndex)
{
    return "Audio Deck Toolbars" + AudioDeckSuffix(deckIndex);
}

wxString AudioDeckRecentSection(int deckIndex)
{
    return "Recent Audio Deck File List" + AudioDeckSuffix(deckIndex);
}

const std::array<const char*, 6>& AudioDeckToolbarKeys()
{
    static const std::array<const char*, 6> keys{"AudioSource",   "AudioCue",    "AudioMedia",
                                                 "AudioPlayback", "AudioVolume", "AudioCrossfade"};
    return keys;
}

// Appends one decimal digit per flag, the first flag leftmost: with only the first and last hidden
// the result is 211112. Because hidden is 2 and not 0, a hidden first bar keeps its digit and the
// number stays six digits long.
int EncodeBarFlags(const DeckBarFlags& flags)
{
    int number = 0;
    for (bool flag : flags)
        number = number * 10 + (flag ? 1 : 2);
    return number;
}

DeckBarFlags DecodeBarFlags(long number)
{
    const wxString digits = wxString::Format("%ld", number);
    DeckBarFlags flags{};
    // The length test covers short numbers: 12 sets flag 0 and leaves flags 1 to 5 clear. Digits
    // after the sixth are ignored.
    for (size_t i = 0; i < flags.size(); ++i)
        flags[i] = i < digits.length() && digits[i] == '1';
    return flags;
}

wxString FormatCDTrackRow(int track, int lengthSeconds)
{
    return wxString::Format("Track %02d           %02d:%02d", track, lengthSeconds / 60, lengthSeconds % 60);
}

wxString FormatCDDriveEntry(const wxString& drive)
{
    return wxString::Format("Audio CD (%s)", drive);
}

bool IsAudioDeckMenuItemEnabled(int command, const AudioDeckMenuState& state)
{
    switch (command) {
    case 6810: return !state.cdMode;                                   // CD Player
    case 6815: return state.cdMode;                                    // Cue Player
    case 33091: return !state.cdMode && state.modified;                // Save Script
    case 6790: return state.cdMode ? state.hasTracks : !state.listEmpty; // Print Script...
    case 33093: return !state.cdMode && !state.locked;                 // Insert Sound...
    case 33089:                                                        // New Script
    case 33090:                                                        // Open Script...
    case 33092:                                                        // Save Script As...
    case 6795:                                                         // Check Media...
    case 33026: return !state.cdMode;                                  // Script Properties...
    default: return true;
    }
}

CMainItem* CueDeckNextItem(const CCueEngine& engine, bool fromSelection)
{
    const CCueRows& rows = engine.Rows();
    const int start = fromSelection ? rows.GetFirstSelected() : engine.FindCurrentRow();
    // The start is negative without a selection or a live row.
    if (start < 0 || start >= rows.GetCount())
        return nullptr;
    const auto mediaOrNone = [](CMainItem* item) { return item && item->IsMediaItem() ? item : nullptr; };
    if (start == rows.GetCount() - 1)
        return engine.GetPlayMode() == 3 ? mediaOrNone(rows.GetItem(0)) : nullptr;
    // The first row that can fire ends the search, media cue or not: if row 1 cannot fire and row
    // 2 can but is no media cue, the result is null even when row 3 is one.
    for (int row = start + 1; row < rows.GetCount(); ++row) {
        CMainItem* item = rows.GetItem(row);
        if (item && item->CanFire())
            return mediaOrNone(item);
    }
    return nullptr;
}

CMainItem* CueDeckCurrentItem(const CCueEngine& engine, int& page)
{
    page = 0;
    CMainItem* item = engine.GetSelectedItem();
    if (item)
        page = item->GetCurrentPage(false);
    return item;
}

wxString CueDeckTitle(const wxString& cues, const wxString& source)
{
    return source.empty() ? cues : cues + ": " + source;
}

int CueDeckAcceleratorCommand(int keyCode, bool ctrl, bool shift, bool alt)
{
    if (alt)
        return 0;
    // Letters are folded to upper case to match the table; the modifiers must match exactly, so
    // Ctrl+Shift+C gives 0.
    if (keyCode >= 'a' && keyCode <= 'z')
        keyCode += 'A' - 'a';
    struct Accelerator {
        int key;
        bool ctrl;
        bool shift;
        int command;
    };
    static constexpr Accelerator table[] = {
        {WXK_DELETE, false, false, 57632}, {'C', true, false, 57634},   {WXK_INSERT, true, false, 57634},
        {WXK_DELETE, false, true, 57635},  {'X', true, false, 57635},   {'V', true, false, 57637},
        {WXK_INSERT, false, true, 57637},  {'A', true, false, 57642},
    };
    for (const Accelerator& a : table)
        if (a.key == keyCode && a.ctrl == ctrl && a.shift == shift)
            return a.command;
    return 0;
}

namespace {

int EdgeDirection(int at, int length, int band)
{
    // With a length of 200 and a band of 10, positions 0 to 9 give -1 and 190 to 199 give 1. In an
    // area narrower than two bands the near edge wins.
    if (at < band)
        return -1;
    if (at >= length - band)
        return 1;
    return 0;
}

} // namespace

DragScrollStep DragScrollDirection(int x, int y, int width, int height, int band)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return {};
    return {EdgeDirection(x, width, band), EdgeDirection(y, height, band)};
}
