// The rules behind the Script Pane, Screens, Files and Applications pages of the Settings
// dialog, kept apart from their windows so that they can be checked without a display.
#pragma once

#include "editor/SpellChecker.h"

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class CAppOptions;
class CMonitorConfig;
struct MonitorSize;

// ---------------------------------------------------------------- Script Pane page

// The cue types of the "Skip cues" list, in its row order; the colour list shows them
// followed by Comment.
inline constexpr std::array<int, 13> kSkipListCueTypes{5, 1, 0, 2, 8, 3, 9, 13, 4, 10, 7, 14, 17};
inline constexpr std::array<int, 14> kColourListCueTypes{5, 1, 0, 2, 8, 3, 9, 13, 4, 10, 7, 14, 17, 6};
// Rows 0-2 of the colour list hold the current, skipped and disabled colours.
inline constexpr int kStateColourRows = 3;

// The range of the "Cue Duration:" spin (seconds) and of the "Ignore keystrokes" spin
// (milliseconds); Apply keeps typed values inside them.
inline constexpr int kMaxCuesDuration = 60;
inline constexpr int kMaxDurationApart = 3000;
int ClampCuesDuration(int seconds);
int ClampDurationApart(int milliseconds);

// The colours the page edits before Apply writes them.
struct StateColours {
    uint32_t current = 0;
    uint32_t skipped = 0;
    uint32_t disabled = 0;
    friend bool operator==(const StateColours&, const StateColours&) = default;
};
StateColours StateColoursOf(const CAppOptions& options);

// A colour picked for a row of the colour list: rows 0-2 change the page's state colours,
// rows 3-16 the cue type's colour in the options at once; other rows (-1 for none)
// change nothing. True when something changed.
bool ApplyPickedRowColour(int row, uint32_t colour, StateColours& states, CAppOptions& options);
// The colour of a row of the colour list.
uint32_t RowColour(int row, const StateColours& states, const CAppOptions& options);

// ---------------------------------------------------------------- Screens page

using MonitorRoles = std::array<int, 9>;

// The first monitor (0-8) that holds the role, or -1.
int FindMonitorByRole(const MonitorRoles& roles, int role);
// Gives the role to the monitor chosen in a combo (-1: none chosen). A monitor that held
// the role before takes the chosen monitor's old role in exchange. True when the roles
// changed.
bool AssignRole(MonitorRoles& roles, int role, int selection);

// "2. DELL U2412M on HDMI-1": the monitor's number from 1, its name and its output.
wxString MonitorEntryText(int index, const wxString& monitorName, const wxString& outputName);
// "1920 x 1080".
wxString ResolutionText(int width, int height);
// "Highest (32 bit)" and the like.
wxString ColourDepthText(int bits);

// The display mode Apply sets: 3 with the stage display, else 2 with the main display,
// else 0.
int DisplayModeFor(bool mainEnabled, bool stageEnabled);

// A number typed into a size edit; text that is no number reads 0.
int ReadSizeNumber(const wxString& text);

// What a typed size becomes: the overlay against the control screen's monitor, an
// intended resolution against the fixed limits.
MonitorSize CorrectOverlaySize(const CMonitorConfig& config, MonitorSize typed);
MonitorSize CorrectIntendedSize(MonitorSize typed);

// Which of the Screens page's controls can be used.
struct ScreenControlStates {
    bool overlaySizeEditable = false;   // the overlay size edits and placement combos
    bool mainEnableAvailable = false;   // main "Enabled"
    bool stageEnableAvailable = false;  // stage "Enabled"
    bool mainGroup = false;             // the main monitor combo and its options
    bool stageGroup = false;            // the stage monitor combo and its options
    bool pointerExceptions = false;     // "Animations", "Web pages"
    bool mainPercent = false;           // main "Reduce for TV" percentage
    bool stagePercent = false;          // stage "Reduce for TV" percentage
    friend bool operator==(const ScreenControlStates&, const ScreenControlStates&) = default;
};
ScreenControlStates EvaluateScreenControls(int monitorCount, bool overlaySet, bool mainEnabled, bool stageEnabled,
                                           bool hideCursor, bool mainReduce, bool stageReduce);

// ---------------------------------------------------------------- Files page

// A spelling dictionary of the dictionaries folder: the ".dic" file's name and the
// language it is named by.
struct DictionaryEntry {
    wxString fileName;
    wxString language;
};
// The Hunspell dictionaries of a folder (a ".dic" with its ".aff" beside it), sorted by
// file name.
std::vector<DictionaryEntry> ListDictionaries(const wxString& folder);
// The file name of the first dictionary of that language; empty when none.
wxString FindDictionaryByLanguage(const std::vector<DictionaryEntry>& dictionaries, const wxString& language);
// The language shown for a dictionary file name; empty when the file is not listed.
wxString LanguageOfDictionary(const std::vector<DictionaryEntry>& dictionaries, const wxString& fileName);
// The dictionary checked with until the user chooses one: of the folder's dictionaries, the
// interface language's (LANGUAGE_ENGLISH: en_US, else the first English one; LANGUAGE_SPANISH:
// es_ES, else the first Spanish one); empty when the folder has none of that language.
wxString DefaultDictionaryFile(const wxString& folder, int language);

// What Apply of the Files page finds changed against the live options.
struct FilesChanges {
    bool userDataFolder = false;
    bool templatesFolder = false;
};
FilesChanges CompareFilesFolders(const CAppOptions& working, const CAppOptions& live);
// The user data folder always ends with a separator.
wxString FolderWithSeparator(const wxString& folder);

// ---------------------------------------------------------------- Applications page

// The text after the first tab of an editor entry; empty when there is none.
wxString TextAfterTab(const wxString& entry);

// The editor rows in grid order: caption string, the options field and the file
// extension the program chooser is asked about.
struct EditorRow {
    unsigned captionId;
    wxString CAppOptions::*field;
    const char* extension;
};
const std::array<EditorRow, 8>& EditorRows();

// What an editor row offers: its value ("(None)" when empty) and its one choice.
struct EditorRowContent {
    wxString value;   // empty: "(None)"
    wxString choice;  // empty: "(None)"
};
EditorRowContent EditorRowFor(const wxString& field, const std::vector<wxString>& suggestions);
