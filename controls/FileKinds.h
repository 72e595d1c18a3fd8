// File kinds: one filter list per kind of file the operator picks (graphics, video,
// audio, Flash, text, web pages, scripts, databases, programs, presentations,
// backgrounds, PDF). The same lists decide what kind a file is, which patterns a file
// browser shows and what the open and save dialogs offer.
//
// A filter entry is "description|pattern;pattern"; the first entry of every list stands
// for all files of its kind and is the only one the kind tests read.
#pragma once

#include <wx/string.h>

#include <functional>
#include <vector>

enum class FileKindList {
    Graphics,
    Video,
    Audio,
    Flash,
    Text,
    Web,
    PlainText,
    Script,
    OldScript,
    Database,
    Program,
    PowerPoint,
    Background,
    Pdf,
};
inline constexpr int kFileKindListCount = 14;

// Dialog kinds: the id of the string that is the open dialog's title.
enum : unsigned {
    FILE_KIND_PROGRAM = 32834,
    FILE_KIND_GRAPHIC = 32835,
    FILE_KIND_VIDEO = 32837,
    FILE_KIND_TEXT = 32839,
    FILE_KIND_SOUND = 32841,
    FILE_KIND_SCRIPT = 32865,
    FILE_KIND_DATABASE = 32874,
    FILE_KIND_ANIMATION = 32886,
    FILE_KIND_BACKGROUND = 32889,
    FILE_KIND_DVD = 32890,
    FILE_KIND_VIDEO_FEED = 32891,
    FILE_KIND_SLIDESHOW = 33053,
    FILE_KIND_WEB = 33054,
    FILE_KIND_PDF = 39934,
};

// The settings section that extends the video and audio lists.
extern const char* const kFileFiltersSection;

// Reads one value of the "FileFilters" section: (key, built-in default) -> value.
using FileFilterValueReader = std::function<wxString(const wxString& key, const wxString& defaultValue)>;

// Empties and fills the fourteen lists. The video and audio lists come from the reader
// ("VideoFileFilter0", "VideoFileFilter1", ... up to the first empty value); without a
// reader the built-in values are used. Descriptions come from the string tables of the
// interface language.
void BuildFileFilters(const FileFilterValueReader& readValue = {});

// A copy of one list.
std::vector<wxString> GetFileFilterList(FileKindList list);

// The filter text of an open dialog of the kind: "All files (*.*)|*.*" first, then the
// kind's entries, ended by "||"; empty for the DVD and video-feed kinds. Any kind not in
// the table gets only the "All files" entry.
wxString BuildKindFilter(unsigned kindId);

// The list that a dialog kind offers; false for the kinds without a list.
bool GetKindList(unsigned kindId, FileKindList& list);

// True when the lower-case extension (without its dot) is one of the patterns of the
// list's first entry. An empty list answers false.
bool IsFileOfFilter(const std::vector<wxString>& list, const wxString& ext);

bool IsGraphicFile(const wxString& ext);
bool IsVideoFile(const wxString& ext);
bool IsAudioFile(const wxString& ext);
bool IsFlashFile(const wxString& ext);
bool IsTextFile(const wxString& ext);
bool IsHtmlFile(const wxString& ext);
bool IsPowerPointFile(const wxString& ext);
bool IsPdfFile(const wxString& ext);
bool IsScriptFile(const wxString& ext, bool alsoOldFormat);

// The pattern part of the first entry of one or more lists, joined with ";":
// 1 all media (graphics, audio, video, Flash, text, PowerPoint, PDF), 2 graphics, video
// and Flash, 3 text, 4 graphics, 5 Flash, 6 video, 7 audio, 8 PowerPoint, 9 PDF,
// 10 scripts; any other number an empty text.
wxString GetKindFilePatterns(int group);

// The patterns of a filter entry ("*.jpg;*.jpeg"); empty when it has no "|".
wxString FilterEntryPatterns(const wxString& entry);
// The extension of the entry's first pattern, without its dot ("jpg"); empty for "*.*".
wxString FilterEntryFirstExtension(const wxString& entry);

// Splits a filter text "d1|p1|d2|p2||" into its entries "d1|p1", "d2|p2".
std::vector<wxString> SplitFilterText(const wxString& filter);

// True when the name matches one of the ";"-separated patterns ("*" and "?" wildcards),
// without regard to case.
bool MatchesFilterPatterns(const wxString& fileName, const wxString& patterns);

// True when the path's status can be read.
bool IsPathPresent(const wxString& path);

// ---------------------------------------------------------------- save prompts

// Format codes of the text export and the filter index they choose in the text list.
int SaveFormatToFilterIndex(int format);
int SaveFilterIndexToFormat(int index);

// The filter text of a save prompt: entries 1 to count-1 of the filters (the "all" entry
// is not offered), each followed by "|", and a final "|".
wxString BuildSaveFilter(const std::vector<wxString>& filters);

// What the save prompt does with the name on OK: a name without extension gets the
// extension of the first pattern of the chosen entry.
wxString ApplyFilterExtension(const wxString& fileName, const wxString& entry);
