// What the media open dialog remembers per kind of medium, and the choices it makes from
// the cue it opens for: its title kind, its set of controls and its first source.
//
// The state file (one per kind, in the user settings folder) is one line in code page
// 1252 without a line end: "source|preview|filter|folder".
#pragma once

#include <wx/string.h>

#include <string>

// Sources of the dialog.
enum MediaDialogSource : int {
    kMediaSourceNone = -1,
    kMediaSourcePicture = 0,
    kMediaSourceAnimation = 1,
    kMediaSourceVideo = 2,
    kMediaSourceDvd = 3,
    kMediaSourceFeed = 4,
    kMediaSourceSound = 5,
    kMediaSourceText = 6,
};

// The control sets beside the chooser: documents (no source buttons), pictures and
// videos, sounds.
enum MediaDialogTemplate : int {
    kMediaTemplateDocument = 362,
    kMediaTemplateVisual = 363,
    kMediaTemplateSound = 364,
};

// The state files' names.
extern const char* const kGraphicDlgFile;
extern const char* const kAnimationDlgFile;
extern const char* const kVideoDlgFile;
extern const char* const kSlideshowDlgFile;
extern const char* const kSoundDlgFile;

struct MediaDialogState {
    int source = kMediaSourcePicture;   // 0 picture, 1 animation, 2 video
    bool preview = true;
    int filterIndex = 2;                // 1-based entry of the type list
    wxString folder;
};

// Reads a line (code page 1252 bytes); a damaged field keeps what `state` held. A filter
// above 28 or of three digits reads as 2. False for an empty line.
bool ParseMediaDialogState(const std::string& bytes, MediaDialogState& state);
// The line as the file holds it; `code` is the source code written ("0", "1" or "2").
std::string FormatMediaDialogState(const wxString& code, bool preview, int filterIndex, const wxString& folder);

// Reads the file; false when it is missing, unreadable or empty (`state` unchanged).
bool ReadMediaDialogStateFile(const wxString& path, MediaDialogState& state);
// Rewrites the file, but only when it exists: a state file the user deleted stays
// deleted. A negative or too large filter index is written as 2; a folder that no longer
// exists as empty. True when written.
bool WriteMediaDialogStateFile(const wxString& path, const wxString& code, bool preview, int filterIndex,
                               const wxString& folder);
// Lays out the five state files empty where they are missing (a new installation keeps
// its dialog state from then on). `settingsFolder` ends with a separator.
bool CreateMediaDialogStateFiles(const wxString& settingsFolder);

// The file and source code the dialog of a cue writes after OK. `iconType` is the cue's
// icon type (a DVD or live video cue keeps the picture file).
void GetMediaDialogStateTarget(int cueType, int iconType, wxString& fileName, wxString& code);
// The file the dialog of a layer and cue type reads when it opens, with the kind's
// default folder below the user content folder.
void GetMediaDialogStateSource(int layer, int cueType, wxString& fileName, wxString& defaultFolder);

// The title kind (the id of its string) of the dialog; 0 for none.
unsigned GetDialogKindForCue(int cueType, int sourceType, int layer);
// The control set and the first source of the dialog for a layer showing `cueType`.
// `fitsLayer` is false when the layer's media does not fit it.
void ChooseMediaDialogLayout(int layer, int cueType, int sourceType, bool fitsLayer, int& source, int& templateId);
