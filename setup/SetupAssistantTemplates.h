// The previous version's cue templates converted into templates of this program: each
// old template file holding one cue of a converted type is opened, adjusted, its missing
// media looked up below the old data folder, and saved as "<name>-V3.cvt".
#pragma once

#include <wx/string.h>

#include <vector>

class CCancelSignal;
struct MissingMediaState;

// The cue types converted, in order: text, Bible, image, video, sound, lyric, script
// control, animation, show, web, sound control, PDF.
const std::vector<int>& ConvertedTemplateCueTypes();

// The missing-media search of a conversion: only below the old data folder, by file name.
void PrepareTemplateMediaSearch(MissingMediaState& folders, const wxString& oldDataFolder,
                                const CCancelSignal* cancel);

// Converts one old template file; false when it was passed over (no script, not exactly
// one cue, or a cue of another type) or could not be saved.
bool ConvertTemplateFile(int cueType, MissingMediaState& folders, const wxString& newFolder, const wxString& oldPath);

// Every old template of the converted types in oldFolder into newFolder.
void ConvertTemplates(const wxString& oldFolder, const wxString& newFolder, const wxString& oldDataFolder,
                      const CCancelSignal* cancel);
