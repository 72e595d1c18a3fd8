// Outside editing programs of the options, the BookBack placeholder folders and the
// cleaning of the thumbnail cache.
#pragma once

#include <wx/string.h>

#include <ctime>
#include <functional>
#include <vector>

class CAppOptions;

// The eight editing programs, in the order of their commands 40178 to 40185.
enum class EditorKind { Text, Graphics, Animation, Video, Sound, Slideshow, Web, Pdf, None };
inline constexpr int ID_FIRST_EDITOR_COMMAND = 40178;
inline constexpr int ID_LAST_EDITOR_COMMAND = 40185;

// The command of an editor command id; None outside the range.
EditorKind EditorKindOfCommand(int commandId);
// The configured program line of a kind (empty for None).
wxString GetEditorProgram(const CAppOptions& options, EditorKind kind);

// Which program edits a file of a cue type, by the file's kind in a fixed order: text
// (text cues only), video, graphics, web page (web cues only), Flash, sound, PDF,
// presentation.
EditorKind ChooseEditorForFile(const wxString& path, int cueType);

// What the editors hand their work to: the program starter with its shell fallbacks and
// the presentation program.
struct OutsideProgramHooks {
    std::function<void(const wxString& program, const wxString& file)> shellOpenWithProgram;
    std::function<bool()> isPowerPointInstalled;
    std::function<void(const wxString& file)> openInPowerPoint;
};

void EditFileExternally(const wxString& path, int cueType, const CAppOptions& options,
                        const OutsideProgramHooks& hooks);
// Whether a cue layer's file may be opened in its outside program: a text cue's always;
// another kind's when its program is configured; a presentation's only while no slide
// show runs on the output and when the file is not a show file (pps, ppsx, ppsm), which
// would start playing instead of opening for editing.
bool CanEditFileExternally(const wxString& path, int cueType, const CAppOptions& options, bool slideShowRunning);
// One of the commands 40178 to 40185: the program without a file.
void RunEditorCommand(int commandId, const CAppOptions& options, const OutsideProgramHooks& hooks);
// Enabled while the program is configured; the slide-show command also while a
// presentation program is installed.
bool IsEditorCommandEnabled(int commandId, const CAppOptions& options, const OutsideProgramHooks& hooks);

// Names of every folder below `folder`, nested ones included, each level in name order.
void CollectSubfolderNames(const wxString& folder, std::vector<wxString>& names);
// The placeholder list: the BookBack folders' names, each followed by "(BB)".
std::vector<wxString> LoadPlaceholderFolders(const wxString& bookBacksParentFolder);

// Removes every folder of the thumbnails folder made at least 91 days before `now`;
// links are removed as links. Returns the number removed.
int CleanThumbnailsFolder(const wxString& folder, std::time_t now);

// The first display-settings program found on the search path (a colon-separated list
// of folders): GNOME's display panel, Xfce's display settings or ARandR, as an argument
// vector; empty when none is installed.
std::vector<wxString> FindDisplaySettingsCommand(const wxString& searchPath);
// The presentation program that stands in for the slide-show editor: LibreOffice Impress
// when "soffice" is on the search path; empty otherwise.
std::vector<wxString> FindImpressCommand(const wxString& searchPath);
