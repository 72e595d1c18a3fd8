// What the Data page's cue name needs of the application: the rename as an undoable
// change record and the recent list of cue names. Without them the name is set directly
// and remembered nowhere.
#pragma once

#include <wx/string.h>

#include <functional>

class CMainItem;

struct CueNameHooks {
    // Applies a rename change record to the cue.
    std::function<void(CMainItem& cue, const wxString& name)> renameCue;
    // Puts the name at the top of the recent list of cue names.
    std::function<void(const wxString& name)> rememberCueName;
};
CueNameHooks& GetCueNameHooks();
