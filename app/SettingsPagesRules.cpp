/*
 * Makes the decisions of the settings pages from plain values and options objects, without
 * touching a window. Colour rows use the same mapping for reading and writing, and a monitor role
 * that already has a holder is exchanged rather than copied. Typed numbers are forced into range,
 * and dictionary lookups work on a sorted list read from the folder.
 */
#include "app/SettingsPagesRules.h"

#include "app/AppOptions.h"
#include "base/GlobalHelpers.h"
#include "output/MonitorConfig.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <algorithm>

// ---------------------------------------------------------------- Script Pane page

int ClampCuesDuration(int seconds)
{
    // For example, -5 becomes 0 and 75 becomes 60.
    return std::clamp(seconds, 0, kMaxCuesDuration);
}

int ClampDurationApart(int milliseconds)
{
    return std::clamp(milliseconds, 0, kMaxDurationApart);
}

StateColours StateColoursOf(const CAppOptions& options)
{
    // The values are positional: fired becomes current and fault becomes disabled, so reordering
    // the fields of StateColours would mix the colours up.
    return {options.FiredCueColor, options.SkippedCueColor, options.FaultCueColor};
}

bool ApplyPickedRowColour(int row, uint32_t colour, StateColours& states, CAppOptions& options)
{
    // Keeps the low 24 bits: 0xFF112233 becomes 0x112233.
    colour &= 0xFFFFFF;
    switch (row) {
    case 0:
        states.current = colour;
        return true;
    case 1:
        states.skipped = colour;
        return true;
    case 2:
        states.disabled = colour;
        return true;
    default:
        break;
    }
    // Row 3 is the first cue type row and row 16 the last. Row -1 gives -4, which the check below
    // must refuse before the cast to an unsigned index.
    const int typeRow = row - kStateColourRows;
    if (typeRow < 0 || typeRow >= static_cast<int>(kColourListCueTypes.size()))
        return false;
    // CueColor is indexed by cue type, not by row: row 5 gives typeRow 2, which holds type 0, so
    // CueColor[0] changes.
    options.CueColor[static_cast<size_t>(kColourListCueTypes[static_cast<size_t>(typeRow)])] = colour;
    return true;
}

uint32_t RowColour(int row, const StateColours& states, const CAppOptions& options)
{
    switch (row) {
    case 0:
        return states.current;
    case 1:
        return states.skipped;
    case 2:
        return states.disabled;
    default:
        break;
    }
    // Rows outside the list read 0, the same value as black.
    const int typeRow = row - kStateColourRows;
    if (typeRow < 0 || typeRow >= static_cast<int>(kColourListCueTypes.size()))
        return 0;
    return options.CueColor[static_cast<size_t>(kColourListCueTypes[static_cast<size_t>(typeRow)])] & 0xFFFFFF;
}

// ---------------------------------------------------------------- Screens page

int FindMonitorByRole(const MonitorRoles& roles, int role)
{
    for (size_t i = 0; i < roles.size(); ++i)
        if (roles[i] == role)
            return static_cast<int>(i);
    return -1;
}

bool AssignRole(MonitorRoles& roles, int role, int selection)
{
    // A selection of -1 passes here and is dealt with below; 9 and above would index past the
    // array.
    if (selection < -1 || selection >= static_cast<int>(roles.size()))
        return false;
    const int holder = FindMonitorByRole(roles, role);
    if (holder >= 0) {
        // A role that is held can move but not be dropped: choosing none, or its present monitor,
        // changes nothing.
        if (holder == selection || selection < 0)
            return false;
        // The chosen monitor's old role must be copied before the next line overwrites it. With
        // roles 1 and 2 on monitors 0 and 1, giving role 1 to monitor 1 leaves 2 and 1.
        roles[static_cast<size_t>(holder)] = roles[static_cast<size_t>(selection)];
        roles[static_cast<size_t>(selection)] = role;
        return true;
    }
    if (selection < 0)
        return false;
    // Nobody held the role, so there is nothing to exchange and the chosen monitor's earlier role
    // is replaced.
    roles[static_cast<size_t>(selection)] = role;
    return true;
}

wxString MonitorEntryText(int index, const wxString& monitorName, const wxString& outputName)
{
    // Without a model name the output's name alone tells the monitors apart.
    if (monitorName.empty())
        return wxString::Format("%d. %s", index + 1, outputName);
    return wxString::Format("%d. %s", index + 1, monitorName + " on " + outputName);
}

wxString ResolutionText(int width, int height)
{
    return wxString::Format("%d x %d", width, height);
}

wxString ColourDepthText(int bits)
{
    // Other depths keep this general caption, so 24 shows it followed by "(24 bit)".
    unsigned id = 965;   // "Color Depth"
    if (bits == 32)
        id = 962;
    else if (bits == 16)
        id = 963;
    else if (bits == 8)
        id = 964;
    return wxString::Format("%s (%d bit)", LoadResString(id), bits);
}

int DisplayModeFor(bool mainEnabled, bool stageEnabled)
{
    // The stage display is tested first, so it gives 3 even with the main display off.
    return stageEnabled ? 3 : mainEnabled ? 2 : 0;
}

int ReadSizeNumber(const wxString& text)
{
    long value = 0;
    // The whole stripped text must be a number: " 12 " reads 12, but "12px" reads 0.
    if (!text.Strip(wxString::both).ToLong(&value))
        return 0;
    // A long can be wider than an int, so the clamp has to come before the cast: 5000000000
    // becomes 1000000000 where long has 64 bits.
    return static_cast<int>(std::clamp<long>(value, -1000000000L, 1000000000L));
}

MonitorSize CorrectOverlaySize(const CMonitorConfig& config, MonitorSize typed)
{
    return config.ClampSizeToRoleMonitor(typed, ROLE_CONTROL);
}

MonitorSize CorrectIntendedSize(MonitorSize typed)
{
    return CMonitorConfig::ClampWindowSize(typed);
}

ScreenControlStates EvaluateScreenControls(int monitorCount, bool overlaySet, bool mainEnabled, bool stageEnabled,
                                           bool hideCursor, bool mainReduce, bool stageReduce)
{
    ScreenControlStates s;
    s.overlaySizeEditable = overlaySet;
    // The monitor count governs only the two enable boxes: two monitors offer main, three also
    // offer stage. The groups below follow the ticks alone.
    s.mainEnableAvailable = monitorCount > 1;
    s.stageEnableAvailable = monitorCount >= 3;
    s.mainGroup = mainEnabled;
    s.stageGroup = stageEnabled;
    s.pointerExceptions = mainEnabled && hideCursor;
    s.mainPercent = mainEnabled && mainReduce;
    s.stagePercent = stageEnabled && stageReduce;
    return s;
}

// ---------------------------------------------------------------- Files page

std::vector<DictionaryEntry> ListDictionaries(const wxString& folder)
{
    std::vector<DictionaryEntry> result;
    // Tested before opening because wxDir logs an error for a folder it cannot open, and a missing
    // folder is an ordinary case here.
    if (folder.empty() || !wxDir::Exists(folder))
        return result;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return result;
    wxString name;
    for (bool more = dir.GetFirst(&name, "*.dic", wxDIR_FILES); more; more = dir.GetNext(&name)) {
        wxFileName file(folder, name);
        // Hunspell needs the affix file beside the word list.
        wxFileName affix(file);
        affix.SetExt("aff");
        if (!affix.FileExists())
            continue;
        // GetName leaves out folder and extension, so "en_US.dic" is looked up as "en_US".
        result.push_back({name, DictionaryLanguageName(file.GetName())});
    }
    // A directory is read in no set order; sorting keeps the first-match searches below
    // repeatable.
    std::sort(result.begin(), result.end(),
              [](const DictionaryEntry& a, const DictionaryEntry& b) { return a.fileName < b.fileName; });
    return result;
}

wxString FindDictionaryByLanguage(const std::vector<DictionaryEntry>& dictionaries, const wxString& language)
{
    for (const DictionaryEntry& entry : dictionaries)
        if (entry.language == language)
            return entry.fileName;
    return wxString();
}

wxString LanguageOfDictionary(const std::vector<DictionaryEntry>& dictionaries, const wxString& fileName)
{
    for (const DictionaryEntry& entry : dictionaries)
        if (entry.fileName == fileName)
            return entry.language;
    return wxString();
}

wxString DefaultDictionaryFile(const wxString& folder, int language)
{
    // Every language but Spanish is treated as English.
    const wxString code = language == LANGUAGE_SPANISH ? "es" : "en";
    const wxString preferred = language == LANGUAGE_SPANISH ? "es_ES.dic" : "en_US.dic";
    wxString first;
    for (const DictionaryEntry& entry : ListDictionaries(folder)) {
        // The preferred file wins even after another match: en_GB.dic sorts earlier and is held in
        // first, but en_US.dic is still returned.
        if (entry.fileName == preferred)
            return entry.fileName;
        // The character after the code keeps out longer names: "en.dic" and "en_GB.dic" match,
        // "eng.dic" does not.
        if (first.empty() && (entry.fileName.StartsWith(code + "_") || entry.fileName.StartsWith(code + ".")))
            first = entry.fileName;
    }
    return first;
}

// For the user data folder "/a" and "/a/" count as equal; for the templates folder a trailing
// slash alone is a change.
FilesChanges CompareFilesFolders(const CAppOptions& working, const CAppOptions& live)
{
    // Linux file names are case-sensitive, so the comparisons are exact.
    return {FolderWithSeparator(working.MyCantaFolder) != FolderWithSeparator(live.MyCantaFolder),
            working.TemplatesFolder != live.TemplatesFolder};
}

wxString FolderWithSeparator(const wxString& folder)
{
    // Empty stays empty, since adding a slash would turn no folder into the root folder.
    if (folder.empty() || folder.EndsWith("/"))
        return folder;
    return folder + "/";
}

// ---------------------------------------------------------------- Applications page

wxString TextAfterTab(const wxString& entry)
{
    const int tab = entry.Find('\t');
    // Only the first tab separates, so later tabs stay in the result.
    return tab == wxNOT_FOUND ? wxString() : entry.Mid(static_cast<size_t>(tab) + 1);
}

const std::array<EditorRow, 8>& EditorRows()
{
    // Each row holds a pointer to member, so one loop can reach the right field of either the
    // working or the live options.
    static const std::array<EditorRow, 8> rows{{
        {60106, &CAppOptions::CustomTextEditor, "rtf"},
        {60107, &CAppOptions::GraphicsEditor, "jpg"},
        {60108, &CAppOptions::AnimationEditor, "swf"},
        {60109, &CAppOptions::VideoEditor, "avi"},
        {60110, &CAppOptions::SlideshowEditor, "ppt"},
        {60248, &CAppOptions::PDFEditor, "pdf"},
        {60111, &CAppOptions::WebEditor, "html"},
        {60112, &CAppOptions::SoundEditor, "wav"},
    }};
    return rows;
}

EditorRowContent EditorRowFor(const wxString& field, const std::vector<wxString>& suggestions)
{
    EditorRowContent content;
    // Text without a tab counts as empty here, just like an empty field.
    const wxString shown = TextAfterTab(field);
    if (!shown.empty()) {
        content.value = shown;
        content.choice = shown;
    } else if (!suggestions.empty()) {
        // Only the choice is filled, so a suggestion is offered without becoming the value:
        // "Editor\tedit" gives the choice "edit" and an empty value.
        content.choice = TextAfterTab(suggestions.front());
    }
    return content;
}
