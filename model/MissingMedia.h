// The rules behind the missing-media dialogs: the notice's prompt, where a missing file is
// used, how a replacement is tried on a cue and kept or taken back, and the search over
// a whole script. The dialogs themselves are in dialogs/model/MissingMediaDialogs.h.
#pragma once

#include <wx/string.h>

#include <functional>
#include <memory>

class CMainItem;
class CMainScriptDoc;
class CMediaData;
class CMediaItem;
struct MissingMediaState;
class IFindFileProgress;

// Modal results of the missing-file dialog.
enum : int {
    kMissingFileReplaced = 1,
    kMissingFileSkipped = 2,          // cue left disabled, or template skipped
    kMissingFileTemplateDeleted = 3,
    kMissingFileSearchCancelled = 1188,
};

// Dialog templates: the notice for scripts and decks, for songs; the file dialog with a
// candidate found elsewhere, without one.
enum : int {
    IDD_MISSING_MEDIA = 131,
    IDD_MISSING_MEDIA_SONGS = 23003,
    IDD_REPLACE_MEDIA_FILE = 186,
    IDD_MISSING_MEDIA_FILE = 411,
};

// Kinds of place a search walks (the search state's SearchKinds).
enum : int {
    kMissingPlaceScript = 0,
    kMissingPlaceCueDeck = 1,
    kMissingPlaceTemplates = 10,
    kMissingPlaceSongLibrary = 11,
};

// "There is 1 cue in ..." / "There are 3 cues in ...": the singular noun for a count
// below 2, the plural one otherwise.
wxString FormatMissingMediaPrompt(int count, unsigned singularId, unsigned pluralId, const wxString& document);

// Where the cue sits ("cue 4", "Logo button", "Text Templates", ...) by the kind of place.
wxString MissingMediaPlace(int kind, const CMainItem& cue);
// The cue's description: the template name, a song's title and author, else its name;
// with ", page N" for a cue whose current page is set.
wxString MissingMediaDescription(int kind, const CMainItem& cue);
// "(used as Background in cue 4, Welcome)".
wxString MissingMediaUsageText(int layer, int kind, const CMainItem& cue);

// The media record of a layer as the dialog sees it: the foreground, or the background or
// soundtrack in effect for the current page.
CMediaData& MissingMediaLayerData(CMediaItem& cue, int layer);
// Points the layer at a file: the foreground through SetContent, the others through the
// record in effect for the current page. A disc layer given another DVD path keeps its
// title, streams and marks.
void AssignMissingMediaLayer(CMediaItem& cue, int layer, const wxString& path);
// Keeps a replacement: the pair missing -> chosen is remembered unless the missing path
// is mapped already, the chosen file's folder joins the search folders, the layer takes
// the file and the state's change marks are set. `stopPrompting` switches asking off.
void AcceptMissingMediaReplacement(MissingMediaState& state, CMediaItem& cue, int layer, const wxString& missing,
                                   const wxString& chosen, bool stopPrompting);

// The label of the file dialog's cancel button: "Sk&ip" for a template, else
// "&Disable Cue"; the Spanish interface takes its own strings.
wxString MissingMediaCancelCaption(int kind, int language);

// Deletes the template file of a template cue. Refused (false, with the reason) for a
// name that could leave the template folder: one holding a path separator or "..".
bool DeleteCueTemplateFile(const CMainItem& templ, wxString& reason);

// What the dialogs and the search need from above the model. Each may stay empty.
struct MissingMediaHooks {
    // Shows the missing-file dialog over a working copy of the cue: the candidate found
    // elsewhere (empty: none). Returns one of the results above.
    std::function<int(MissingMediaState& state, CMediaItem& cue, int layer, const wxString& candidate)> askForFile;
    // The media open dialog for one layer of a working copy of the cue; true with the
    // chosen path after OK. The dialog may have written its choice into the layer.
    std::function<bool(CMediaItem& work, int layer, wxString& path)> chooseLayerMedia;
    // The "Find File: " window of a folder search for a file over a number of folders;
    // null: the search shows nothing and runs to its end.
    std::function<std::unique_ptr<IFindFileProgress>(const wxString& fileName, int folders)> findFileProgress;
    // A script was opened: its cues with missing media may be searched.
    std::function<void(CMainScriptDoc& script)> scriptOpened;
    // The search re-linked media of a lyric cue: the song library keeps them for the song
    // and its other cues follow.
    std::function<void(CMainItem& lyric)> lyricMediaRelinked;
};
MissingMediaHooks& GetMissingMediaHooks();

// The background (layer 0) or soundtrack (layer 2) in effect for the cue's current page
// gets a file from the media open dialog, shown over a working copy of the cue. True when
// the user chose one.
bool ReplaceMediaSource(CMediaItem& cue, int layer);
bool ReplaceSoundtrackMedia(CMediaItem& cue);

// Searches the top-level cues (and the children of sections) whose media are missing;
// `step` is called once per top-level cue. True when a cue changed.
bool SearchScriptMissingMedia(CMainScriptDoc& script, MissingMediaState& state, const std::function<void()>& step);
// Told by the program's script document after an open.
void NotifyScriptOpened(CMainScriptDoc& script);
