// Program-wide operations behind the Settings dialog: the reset of the user settings
// (built-in items and layouts), the clearing of the recent-value histories and the
// question whether the stage display shows an item.
#pragma once

#include <wx/string.h>

#include <functional>

class CMainItem;

// What the user-settings reset needs of the running program; an empty entry is left out.
struct ResetUserSettingsParts {
    std::function<void()> leavePlaybackMode;
    // Posts the re-layout request to the main window.
    std::function<void()> postRelayout;
};

// The key of the program's per-user registry values: "Software\<maker>\<program>".
wxString GetProgramRegistryKey();

// Leaves playback mode, deletes the user's items file and loads the shared one into
// the built-in items, deletes the program's registry key with everything below it, and
// asks the main window to lay out its panes again. The shared items file itself is
// never deleted (a user without a login name shares its name).
void ResetBuiltInItemsAndLayout(const wxString& userDataFolder, const ResetUserSettingsParts& parts);

// The parts of the program whose histories Clear History empties; each is left out
// while it is not there.
struct ClearHistoryParts {
    // Empties the 16 recent-value lists, reads the placeholder folders again and
    // writes the lists to "Properties MRU".
    std::function<void()> clearRecentValueLists;
    // The decks and panes with histories of their own.
    std::function<void()> clearDeckHistories;
};

// Asks "Are you sure you want to clear history?"; with Yes empties every history.
// False when the user said No.
bool ClearHistory(const ClearHistoryParts& parts);

// Whether a stage output window is visible and active; the output windows install the
// answer (none: no stage window).
void SetStageDisplayActiveSource(std::function<bool()> source);
// True while the stage display is up and either force is set or the item is a moving
// or slide-show cue, has a moving background on its current slide, or shows a web page.
bool IsStageDisplayItem(const CMainItem* item, bool force);
